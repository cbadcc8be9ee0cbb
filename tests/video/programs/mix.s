| Run-length planes through the compositor: plane A RL7 (CLUT7 entries
| 0-127), plane B RL3 (CLUT4 coding, entries 128-135), both run-length coded
| (ddr 2) for the whole frame, in bands of 40 lines (the last band decodes
| plane B's codes as RL7, entries 128-255):
|
|   lines   0-39   not mixed, plane A in front, transparent where it
|                  matches its key (red 80; green and blue masked; the key
|                  loaded from plane B's FCT)
|          40-79   plane B in front, shown only where it matches its key
|                  (loaded from plane A; the mask from plane B)
|          80-119  mixed, plane A keyed at weight 40, plane B at weight 20
|         120-159  one set of eight region entries: weights, both region
|                  flags, a no-op entry and one that does two things;
|                  plane A transparent in region 0, plane B outside region 1
|         160-199  two sets of four; an entry at position 1023 holds back
|                  the rest of set 0
|         200-239  mosaic: plane A factor 3, plane B RL7 factor 5, both keyed
| The backdrop (bright green) shows where both planes are transparent.
| The FCT sets back everything the rows change.
    .include "video.inc"
    .equ BLOCK_SIZE, 0x2000
    .equ RLA, 0x0000
    .equ RLB, 0x1000

    .equ FCT_A, 0                   | IDS slots
    .equ FCT_B, 1
    .equ LCT_A, 2
    .equ LCT_B, 3
    .text
start:
    setup BLOCK_SIZE

    move.l BASE(a6), a0             | plane A's codes, line y:
    moveq #0, d7
1:  move.w d7, d0                   | (5y) & 0x7F
    mulu #5, d0
    andi.b #0x7F, d0
    move.b d0, (a0)+
    move.w d7, d0                   | a run of 3y + 7, (y mod 50) + 1 pairs
    mulu #3, d0
    addq.w #7, d0
    ori.b #0x80, d0
    move.b d0, (a0)+
    moveq #0, d0
    move.w d7, d0
    divu #50, d0
    swap d0
    addq.b #1, d0
    move.b d0, (a0)+
    moveq #1, d1                    | y + 1, y + 2, y + 3
2:  move.w d7, d0
    add.w d1, d0
    andi.b #0x7F, d0
    move.b d0, (a0)+
    addq.w #1, d1
    cmp.w #4, d1
    bne.s 2b
    move.w d7, d0                   | a run of 11y, 200 pairs
    mulu #11, d0
    ori.b #0x80, d0
    move.b d0, (a0)+
    move.b #200, (a0)+
    move.w d7, d0                   | a run of y + 64: the rest of the line,
    add.w #64, d0                   | or on odd lines 200 pairs, beyond it
    ori.b #0x80, d0
    move.b d0, (a0)+
    moveq #0, d0
    btst #0, d7
    beq.s 3f
    move.b #200, d0
3:  move.b d0, (a0)+
    addq.w #1, d7
    cmp.w #240, d7
    bne.s 1b

    move.l BASE(a6), a0             | plane B's codes, line y:
    lea RLB(a0), a0
    moveq #0, d7
4:  move.w d7, d0                   | (0x13 y) & 0x7F
    mulu #0x13, d0
    andi.b #0x7F, d0
    move.b d0, (a0)+
    move.w d7, d0                   | a run of 7y, (y mod 40) + 2 pairs
    mulu #7, d0
    ori.b #0x80, d0
    move.b d0, (a0)+
    moveq #0, d0
    move.w d7, d0
    divu #40, d0
    swap d0
    addq.b #2, d0
    move.b d0, (a0)+
    move.w d7, d0                   | (0x25 y) & 0x7F
    mulu #0x25, d0
    andi.b #0x7F, d0
    move.b d0, (a0)+
    move.w d7, d0                   | a run of y + 5 to the end of the line
    addq.w #5, d0
    ori.b #0x80, d0
    move.b d0, (a0)+
    clr.b (a0)+
    addq.w #1, d7
    cmp.w #240, d7
    bne.s 4b

    new_fct 0, fct_a, 0, 2, FCT_A, 11
    new_fct 1, fct_b, 2, 2, FCT_B, 13
    new_lct 0, 240, 1, LCT_A, 15
    new_lct 1, 240, 1, LCT_B, 16
    lct_words LCT_A, lct_a
    lct_words LCT_B, lct_b

    flnk FCT_A, LCT_A, 0, 20
    flnk FCT_B, LCT_B, 0, 21
    exec FCT_A, FCT_B, 22
    bra.w sleep_forever

    video_routines

fct_a:
    .long 0xC0000B03                | plane A CLUT7, plane B CLUT4
    .long 0xC1800801                | not mixed; plane A keyed
    .long 0xC2000000
    .long 0xD800000A                | backdrop bright green
    .long 0x78000002                | run-length
    .long 0x40000000 + RLA
    .long 0xDB00003F
    .long 0xDC00003F
    .long 0xC700FFFF                | plane A's mask: green and blue ignored
    .long 0xC6000000
    .long 0xC9000000
    .long 0xD0000000, 0xD1000000, 0xD2000000, 0xD3000000
    .long 0xD4000000, 0xD5000000, 0xD6000000, 0xD7000000
    .long 0xD9000000
    .long 0xDA000000
fct_a_end:
fct_b:
    .long 0x78000002
    .long 0x40000000 + RLB
    .long 0xC4531213                | plane A's key, from plane B: red 80
fct_b_end:

| Region entries: operation << 20 | flag << 16 | weight << 10 | position.
lct_a:
    .word 40, 0
    .long 0xC1800907                | plane A never transparent, plane B unless keyed
    .word 40, 1
    .long 0xC2000001                | plane B in front
    .word 40, 2
    .long 0xC65277AA                | plane B's key: red 80, but for the mask
    .word 80, 0
    .long 0xC1000801                | mixed; plane A keyed
    .word 80, 1
    .long 0xDB000028                | plane A at weight 40
    .word 120, 0
    .long 0xC1800C03                | plane A off in region 0, plane B outside region 1
    .word 120, 1
    .long 0xC2000000
    .word 120, 2
    .long 0xDB00003F
    .word 120, 3
    .long 0xDC00003F
    .word 120, 4
    .long 0xD0405060                | x 96: plane A weight 20
    .word 120, 5
    .long 0xD19000C0                | x 192: region flag 0 set
    .word 120, 6
    .long 0xD2910120                | x 288: region flag 1 set
    .word 120, 7
    .long 0xD3607980                | x 384: plane B weight 30
    .word 160, 0
    .long 0xC0080B03                | two region sets
    .word 160, 1
    .long 0xC180060D                | plane A shown in region 0 where keyed; plane B outside region 1 where not keyed
    .word 160, 2
    .long 0xC2000001
    .word 160, 3
    .long 0xD0910080                | x 128: flag 0 set (set 0 writes flag 0)
    .word 160, 4
    .long 0xD18003FF                | x 1023: never, nor the two after it
    .word 160, 5
    .long 0xD28000C8
    .word 160, 6
    .long 0xD3400010                | x 16: plane A weight 0
    .word 200, 0
    .long 0xC0000303                | one set again; plane B RL7, entries 128-255
    .word 200, 1
    .long 0xC1800101                | both keyed
    .word 200, 2
    .long 0xC2000000
    .word 200, 3
    .long 0xD0000000
    .word 200, 4
    .long 0xD1000000
    .word 200, 5
    .long 0xD2000000
    .word 200, 6
    .long 0xD3000000
    .word 200, 7
    .long 0xD9800003                | plane A mosaic 3
    .word -1
lct_b:
    .word 40, 0
    .long 0xC900FFFF                | plane B's mask, from plane B
    .word 80, 0
    .long 0xDC000014                | plane B at weight 20
    .word 120, 0
    .long 0xD48001E0                | x 480: region flag 0 clear
    .word 120, 1
    .long 0xD51001F4                | x 500: operation 1, nothing
    .word 120, 2
    .long 0xD6C0CA40                | x 576: flag 0 cleared and plane A weight 50
    .word 120, 3
    .long 0xD78102A0                | x 672: region flag 1 clear
    .word 160, 0
    .long 0xD4900100                | x 256: flag 1 set (set 1 writes flag 1)
    .word 160, 1
    .long 0xD5602990                | x 400: plane B weight 10
    .word 160, 2
    .long 0xD6800200                | x 512: flag 1 clear
    .word 160, 3
    .long 0xD7000258                | the end of set 1
    .word 200, 0
    .long 0xD4000000
    .word 200, 1
    .long 0xD5000000
    .word 200, 2
    .long 0xD6000000
    .word 200, 3
    .long 0xD7000000
    .word 200, 4
    .long 0xDA800005                | plane B mosaic 5
    .word -1
