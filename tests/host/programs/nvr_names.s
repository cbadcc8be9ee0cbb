| A boot module that keeps one NVR file for each name of a table, each
| holding its own label as its text, and says what it found; then it ends
| with F$Exit(0). The names come in pairs that Windows would take as one
| (a dot at the end and none; E-acute and e-acute, Y-diaeresis and
| y-diaeresis, as bytes of code page 1252; a '%' and two digits, which a
| host file name could read as an escape, and the letters they stand for),
| then names that hold characters Windows refuses in file names. For each
| name in turn:
|  - no file: it writes the label into a new file and says
|    "nvr <label>: none, written";
|  - the file: it says "nvr <label>: read " and the file's text, and for the
|    first name of each pair removes the file with I$Delete and says
|    "nvr <label>: deleted".
| So the first run writes every file, the second reads every one back and
| deletes the first of each pair, and the third writes those again while
| the others still read their own labels. A name that shares another's
| host file reads the other's label, or is gone with the other.
    .include "demo.inc"
    .equ I_Delete, 0x87
    .equ TEXT, -0x7D00              | the file's text, NUL-ended
    .equ TEXT_SIZE, 64
    .text
start:
    lea names(pc), a2
next:
    move.b (a2)+, d6                | 1: delete when found; 0xFF: the end
    cmp.b #0xFF, d6
    beq.s done
    move.l a2, a3                   | the path
1:  tst.b (a2)+
    bne.s 1b
    move.l a2, a4                   | the label
2:  tst.b (a2)+
    bne.s 2b
    bsr.s keep
    bra.s next
done:
    moveq #0, d1
    os9 F_Exit

| The file of the path at A3 with the label at A4: read (and removed when D6
| is 1), or written with the label.
keep:
    move.l a3, a0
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
    lea read_text(pc), a0
    bsr.s label_line
    lea TEXT(a6), a0
    bsr.w put_text
    bsr.w line_end
    tst.b d6
    beq.s 3f
    move.l a3, a0
    os9 I_Delete
    ok 2
    lea deleted(pc), a0
    bsr.s label_line
    bsr.w line_end
3:  rts

absent:
    move.l a3, a0
    moveq #2, d0                    | write
    os9 I_Create
    ok 3
    move.l d0, d5
    move.l a4, a0                   | the label's length into D1
    moveq #0, d1
4:  tst.b (a0)+
    beq.s 5f
    addq.l #1, d1
    bra.s 4b
5:  move.l a4, a0
    move.l d5, d0
    os9 I_Write
    ok 4
    move.l d5, d0
    os9 I_Close
    lea written(pc), a0
    bsr.s label_line
    bsr.w line_end
    rts

| "nvr ", the label at A4 and the text at A0 from the start of LINE; A1
| ends past them.
label_line:
    move.l a0, -(sp)
    lea LINE(a6), a1
    lea nvr_text(pc), a0
    bsr.w put_text
    move.l a4, a0
    bsr.w put_text
    move.l (sp)+, a0
    bra.w put_text

    demo_routines

names:
    .byte 1
    .asciz "/nvr/save."
    .asciz "save-dot"
    .byte 0
    .asciz "/nvr/save"
    .asciz "save"
    .byte 1
    .asciz "/nvr/k\311pt"
    .asciz "E-acute"
    .byte 0
    .asciz "/nvr/k\351pt"
    .asciz "e-acute"
    .byte 1
    .asciz "/nvr/y\237"
    .asciz "Y-diaeresis"
    .byte 0
    .asciz "/nvr/y\377"
    .asciz "y-diaeresis"
    .byte 1
    .asciz "/nvr/a%41"
    .asciz "percent-41"
    .byte 0
    .asciz "/nvr/aA"
    .asciz "a-A"
    .byte 0
    .asciz "/nvr/sc?re"
    .asciz "question-mark"
    .byte 0
    .asciz "/nvr/a<b>"
    .asciz "less-greater"
    .byte 0
    .asciz "/nvr/x\001y"
    .asciz "control"
    .byte 0
    .asciz "/nvr/q\"|*"
    .asciz "quote-bar-star"
    .byte 0xFF
nvr_text:
    .asciz "nvr "
read_text:
    .asciz ": read "
deleted:
    .asciz ": deleted"
written:
    .asciz ": none, written"
    .even
