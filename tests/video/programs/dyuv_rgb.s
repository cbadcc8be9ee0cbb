| DYUV in both planes and RGB555 in plane B, whose high bytes come from
| plane A's address:
|
|   lines   0-39   plane A DYUV from the FCT's start values
|          40-79   plane B DYUV; plane B's own row gives new start values
|                  at line 60
|          80-119  plane A DYUV again, its address where line 39 left it,
|                  start values from a row of plane B
|         120-179  plane A off, its address reloaded every fourth line;
|                  plane B RGB555, never transparent
|         180-209  plane A CLUT8 behind plane B RGB555, which is
|                  transparent where the top bit of its pixel is set; the
|                  high bytes are the next line of plane A's
|         210-239  plane A keyed (red 80, green and blue masked) in front of
|                  plane B, transparent where the top bit is clear; plane B
|                  with mosaic 3, whose colours repeat but whose top bits
|                  are each pixel's own; the backdrop (bright yellow) where
|                  both planes are transparent
    .include "video.inc"
    .equ BLOCK_SIZE, 0x13000
    .equ SEED, 0x33
    .equ DYUV_A, 0x0000
    .equ DYUV_B, 0x4000
    .equ HI, 0x8000
    .equ LO, 0xC800

    .equ FCT_A, 0                   | IDS slots
    .equ FCT_B, 1
    .equ LCT_A, 2
    .equ LCT_B, 3
    .text
start:
    setup BLOCK_SIZE, SEED

    new_fct 0, fct_a, 0, 4, FCT_A, 11
    new_fct 1, fct_b, 0, 0, FCT_B, 13
    new_lct 0, 240, 1, LCT_A, 15
    new_lct 1, 240, 1, LCT_B, 16
    lct_words LCT_A, lct_a
    lct_words LCT_B, lct_b

    move.l IDS+4*LCT_A(a6), d3      | plane A's address on lines 120, 124, ... 176
    move.w #120, d4
    moveq #7, d5
    move.l #0x40000000 + HI, d6
1:  bsr.w relocate_d6
    dc DC_WrLI, 20
    sub.l BASE(a6), d6
    add.l #384, d6
    addq.w #4, d4
    cmp.w #180, d4
    bne.s 1b

    flnk FCT_A, LCT_A, 0, 21
    flnk FCT_B, LCT_B, 0, 22
    exec FCT_A, FCT_B, 23
    bra.w sleep_forever

    video_routines

fct_a:
    .long 0xC0000005                | plane A DYUV, plane B off
    .long 0xC1800808
    .long 0xC2000000
    .long 0xD800000E                | backdrop bright yellow
    .long 0x78000000
    .long 0xCA408080                | plane A's start: Y 0x40, U 0x80, V 0x80
    .long 0xCB8060A0                | plane B's, from plane A
    .long 0xC4000000
    .long 0xC7000000
    .long 0xDA000000
    .long 0x40000000 + DYUV_A
fct_a_end:
fct_b:
    .long 0x78000000
    .long 0x40000000 + DYUV_B
fct_b_end:

lct_a:
    .word 40, 0
    .long 0xC0000500                | plane A off, plane B DYUV
    .word 80, 0
    .long 0xC0000005                | plane A DYUV
    .word 120, 0
    .long 0xC0000100                | plane A off, plane B RGB555
    .word 180, 0
    .long 0xC0000101                | plane A CLUT8, plane B RGB555
    .word 180, 1
    .long 0xC1800208                | plane B transparent where T is 1
    .word 180, 2
    .long 0xC2000001                | plane B in front
    .word 180, 3
    .long 0x40000000 + HI + 0x1800
    .word 210, 0
    .long 0xC1800A01                | plane A keyed; plane B where T is 0
    .word 210, 1
    .long 0xC2000000
    .word 210, 2
    .long 0x40000000 + HI + 0x1800
    .word 210, 3
    .long 0xC4531213                | red 80; the low two bits never count
    .word 210, 4
    .long 0xC700FFFF                | green and blue ignored
    .word 210, 5
    .long 0xDA800003                | plane B mosaic 3: the top bit still counts per pixel
    .word -1
lct_b:
    .word 60, 0
    .long 0xCB20C040                | plane B's start, from plane B
    .word 80, 0
    .long 0xCAB030D0                | plane A's start, from plane B
    .word 120, 0
    .long 0x40000000 + LO
    .word 180, 0
    .long 0x40000000 + LO
    .word -1
