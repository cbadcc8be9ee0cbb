| A boot module that keeps a text in each of two NVR files, "kept" and
| "k\xE9pt" (a name byte beyond ASCII, e-acute in the Windows code page
| 1252), from one run to the next and says what it found there, then ends
| with F$Exit(0). For each file in turn:
|  - no file: it writes the file's text into a new one and says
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
    lea kept(pc), a2
    lea contents(pc), a3
    moveq #contents_end - contents, d4
    bsr.s keep
    lea kept_e9(pc), a2
    lea contents_e9(pc), a3
    moveq #contents_e9_end - contents_e9, d4
    bsr.s keep
    moveq #0, d1
    os9 F_Exit

| The file named at A2: read and removed, or written with the D4 bytes at A3.
keep:
    move.l a2, a0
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
    move.l a2, a0
    os9 I_Delete
    ok 2
    say deleted
    rts

absent:
    move.l a2, a0
    moveq #2, d0                    | write
    os9 I_Create
    ok 3
    move.l d0, d5
    move.l a3, a0
    move.l d4, d1
    os9 I_Write
    ok 4
    move.l d5, d0
    os9 I_Close
    say written
    rts

    demo_routines

kept:
    .asciz "/nvr/kept"
kept_e9:
    .asciz "/nvr/k\351pt"
contents:
    .ascii "kept by the first run"
contents_end:
contents_e9:
    .ascii "kept under e-acute by the first run"
contents_e9_end:
read_text:
    .asciz "nvr: read "
deleted:
    .asciz "nvr: deleted"
written:
    .asciz "nvr: none, written"
    .even
