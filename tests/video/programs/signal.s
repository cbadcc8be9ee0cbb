| The line signal: armed with a count of 29 before the tables run; every
| field executes three line-signal instructions (one in the FCT, two in LCT
| rows), so the signal comes at the end of the tenth field that shows. The
| handler then rewrites two words of plane A's FCT, starts plane B's FCT
| with DC_Exec and changes the cursor, and the fields after show it:
|
|   before: plane A CLUT7, not mixed; a red cursor, 8 rows, resolution 1
|   after:  plane A CLUT4 and plane B CLUT7 (entries 128-255), mixed; a dark
|           cyan cursor, 16 rows at resolution 2 (a row every half line)
| Every line reloads both planes' addresses from an LCT row, 16 bytes
| further on per line, over eight lines, so a few lines of data serve the
| frame; plane A's LCT starts at row -2, so its rows run two lines late and
| lines 0 and 1 show the address of its FCT. Setup is short: the tables run
| from field 1 on.
    .include "video.inc"
    .equ BLOCK_SIZE, 0x800
    .equ SEED, 0x77
    .equ LINE_A, 0x000
    .equ LINE_B, 0x040
    .equ SIGNAL, 0x99
    .equ COUNT, 29

    .equ FCT_A, 0                   | IDS slots
    .equ FCT_B, 1
    .equ LCT_A, 2
    .equ LCT_B, 3
    .text
start:
    setup BLOCK_SIZE, SEED

    new_fct 0, fct_a, 0, 2, FCT_A, 11
    new_fct 1, fct_b, 2, 2, FCT_B, 13
    new_lct 0, 240, 1, LCT_A, 15
    new_lct 1, 240, 1, LCT_B, 16

    lea SCRATCH(a6), a1             | plane A, line y: address LINE_A + 16 (y & 7);
    moveq #0, d7                    | a line signal on lines 100 and 200
1:  moveq #7, d0
    and.w d7, d0
    lsl.w #4, d0
    add.l #0x40000000 + LINE_A, d0
    add.l BASE(a6), d0
    move.l d0, (a1)+
    move.l #0x10000000, d0
    cmp.w #100, d7
    beq.s 2f
    cmp.w #200, d7
    bne.s 3f
2:  move.l #0x60000000, d0
3:  move.l d0, (a1)+
    addq.w #1, d7
    cmp.w #240, d7
    bne.s 1b
    scratch_lct LCT_A, 240, 2, 17

    lea SCRATCH(a6), a1             | plane B, line y: LINE_B + 16 ((3y) & 7)
    moveq #0, d7
4:  move.w d7, d0
    mulu #3, d0
    andi.w #7, d0
    lsl.w #4, d0
    add.l #0x40000000 + LINE_B, d0
    add.l BASE(a6), d0
    move.l d0, (a1)+
    addq.w #1, d7
    cmp.w #240, d7
    bne.s 4b
    scratch_lct LCT_B, 240, 1, 18

    flnk FCT_A, LCT_A, -2, 20       | from row -2: lines 0 and 1 run no row
    flnk FCT_B, LCT_B, 0, 21

    move.l #(2 << 16) + 1, d3       | hot spot
    move.l #(16 << 16) + 8, d4
    moveq #1, d5                    | resolution 1
    lea pattern_before(pc), a0
    gc GC_Ptn, 30
    move.l #0x80800000, d3          | bright red
    gc GC_Col, 31
    move.l #(100 << 16) + 50, d3
    gc GC_Pos, 32
    gc GC_Show, 33

    lea handler(pc), a0
    os9 F_Icpt
    ok 40
    move.l #SIGNAL, d3
    moveq #COUNT, d4
    dc DC_SSig, 41
    exec FCT_A,, 42                 | plane A only
    bra.w sleep_forever

handler:
    cmp.w #SIGNAL, d1
    bne.w 9f
    move.l IDS+4*FCT_A(a6), d3
    moveq #0, d4
    move.l #0xC000030B, d5          | plane A CLUT4, plane B CLUT7
    dc DC_WrFI, 50
    moveq #1, d4
    move.l #0xC1000808, d5          | mixed
    dc DC_WrFI, 51
    exec FCT_A, FCT_B, 52
    moveq #0, d3                    | hot spot
    move.l #(8 << 16) + 16, d4
    moveq #2, d5                    | resolution 2
    lea pattern_after(pc), a0
    gc GC_Ptn, 53
    move.l #0x00008080, d3          | dim green and blue
    gc GC_Col, 54
    move.l #(600 << 16) + 301, d3
    gc GC_Pos, 55
9:  os9 F_RTE

    video_routines

fct_a:
    .long 0xC0000003                | plane A CLUT7 (the handler rewrites this
    .long 0xC1800808                | word and this one)
    .long 0xC2000000
    .long 0xD8000004                | backdrop red
    .long 0x78000000
    .long 0x60000000                | a line signal
    .long 0x40000000 + LINE_A + 0x100
fct_a_end:
fct_b:
    .long 0x78000000
fct_b_end:

pattern_before:
    .word 0xFF00, 0x8100, 0x4200, 0x2400, 0x1800, 0x2400, 0x4200, 0x81FF
pattern_after:
    .word 0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00
    .word 0x0100, 0x0300, 0x0700, 0x0F00, 0x1F00, 0x3F00, 0x7F00, 0xFF00
