| A boot module that keeps a text in the NVR file "kept" from one run to the
| next and says what it found there, then ends with F$Exit(0):
|  - no file: it writes "kept by the first run" into a new one and says
|    "nvr: none, written";
|  - the file: it says "nvr: read " and the file's text, removes the file
|    with I$Delete and says "nvr: deleted".
| So runs alternate between the two as long as the host files last, and a
| run that finds no file after a run that wrote one shows a file lost.
    .include "demo.inc"
    .equ I_Delete, 0x87
    .equ TEXT, -0x7D00              | the file's text, NUL-ended
    .equ TEXT_SIZE, 64
    .text
start:
    lea kept(pc), a0
    moveq #1, d0                    | read
    os9 I_Open
    bcs.s absent
    move.l d0, d5
    lea TEXT(a6), a0
    moveq #TEXT_SIZE - 1, d1
    os9 I_Read
    ok 1
    lea TEXT(a6), a0
    clr.b 0(a0, d1.w)
    move.l d5, d0
    os9 I_Close
    lea LINE(a6), a1
    lea read_text(pc), a0
    bsr.w put_text
    lea TEXT(a6), a0
    bsr.w put_text
    bsr.w line_end
    lea kept(pc), a0
    os9 I_Delete
    ok 2
    say deleted
    bra.s done

absent:
    lea kept(pc), a0
    moveq #2, d0                    | write
    os9 I_Create
    ok 3
    move.l d0, d5
    lea contents(pc), a0
    moveq #contents_end - contents, d1
    os9 I_Write
    ok 4
    move.l d5, d0
    os9 I_Close
    say written

done:
    moveq #0, d1
    os9 F_Exit

    demo_routines

kept:
    .asciz "/nvr/kept"
contents:
    .ascii "kept by the first run"
contents_end:
read_text:
    .asciz "nvr: read "
deleted:
    .asciz "nvr: deleted"
written:
    .asciz "nvr: none, written"
    .even
