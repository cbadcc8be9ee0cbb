| The boot module of the on-screen message disc: a still picture of many
| colours, then a forked child (osd_child) that runs inside this module's
| F$Wait for about 200 fields, so that every field of a message asked for
| meanwhile is presented by the nested run loop. After the child ends the
| module sleeps on and the picture stays as it is.
|
| Plane A shows CLUT8 on every line, 384 bytes a line from the start of
| the data block, which holds the pattern of video.inc: 256 colours in
| a scatter of pixel pairs. The FCT loads all four CLUT banks with colours
| of its own: entry i has red 40 + 27 (i & 7), green 40 + 27 ((i >> 3) & 7)
| and blue 40 + 60 (i >> 6), so that every channel of every shown pixel is
| at least 27 (the display maps 16 to 0): each pixel changes when its
| channels are divided by 4, and no darkened pixel (each channel at most
| 0x3F) can be taken for the text's colour.
    .include "video.inc"
    .equ F_Fork, 0x03
    .equ F_Wait, 0x04
    .equ BLOCK_SIZE, 0x18000        | 240 lines of 384 bytes, rounded up
    .equ SEED, 0x35
    .equ FCT_A, 0                   | IDS slot
    .text
start:
    setup BLOCK_SIZE, SEED
    new_fct 0, fct_a, 0, 0, FCT_A, 11
    exec FCT_A, , 13

    lea child(pc), a0
    lea child_params(pc), a1
    moveq #1, d2                    | parameter size: the NUL
    moveq #0, d1                    | no extra memory
    moveq #3, d3                    | paths
    os9 F_Fork
    ok 14
    move.l d0, d5
    os9 F_Wait
    ok 15
    cmp.l d0, d5                    | the child that was forked
    beq.s 1f
    move.w #16, d1
    bra.w fail
1:  tst.w d1                        | and it ended well
    beq.s 2f
    move.w #17, d1
    bra.w fail
2:  bra.w sleep_forever

    video_routines

fct_a:
    .long 0xC0000001                | plane A CLUT8, plane B off
    .long 0xC1800808                | not mixed; neither plane transparent
    .long 0xC2000000                | plane A in front
    .long 0xD8000009                | backdrop
    .long 0x78000000                | normal resolution
    .long 0x40000000                | plane A from the data block's start
    .set i, 0
    .rept 4
    .long 0xC3000000 + (i >> 6)     | the bank of the next 64 entries
    .rept 64
    .long ((0x80 + (i & 63)) << 24) + ((40 + 27 * (i & 7)) << 16) + ((40 + 27 * ((i >> 3) & 7)) << 8) + 40 + 60 * (i >> 6)
    .set i, i + 1
    .endr
    .endr
fct_a_end:

child:
    .asciz "osd_child"
child_params:
    .byte 0
    .even
