| The graphics cursor over the backdrop, through GC functions 0-6: a
| pattern of 12 rows, 20 pixels wide (two words a row, only the first
| counts), double-width pixels (resolution 0), bright yellow, hot spot
| (3, 2) and origin (10, -2), so that its top left lies at x 740 and half
| line -1: it is cut at the right edge, and its first two rows both fall on
| line 0. It blinks on for 12 fields and off for 12. Hidden and shown
| again before the first field is shown.
| Both planes off; icm asks for the full-motion-video plane behind them,
| but with no MPEG path open the backdrop (blue) shows.
    .include "video.inc"
    .equ FCT_A, 0                   | IDS slots
    .text
start:
    bsr.w vid_open
    new_fct 0, fct_a, 0, 0, FCT_A, 11

    move.l #(3 << 16) + 2, d3       | hot spot
    move.l #(20 << 16) + 12, d4     | width, rows
    moveq #0, d5                    | resolution
    lea pattern(pc), a0
    gc GC_Ptn, 20
    move.l #0x80808000, d3          | bright, red and green
    gc GC_Col, 21
    move.l #(10 << 16) + 0xFFFE, d3
    gc GC_Org, 22
    move.l #(733 << 16) + 3, d3
    gc GC_Pos, 23
    move.l #0x0101, d3              | on 1 x 12 fields, off 1 x 12
    gc GC_Blnk, 24
    gc GC_Show, 25
    gc GC_Hide, 26
    gc GC_Show, 27

    exec FCT_A,, 30
    bra.w sleep_forever

    video_routines

fct_a:
    .long 0xC0040000                | planes off, the FMV plane behind
    .long 0xC1800808
    .long 0xD8000001                | backdrop blue
fct_a_end:

pattern:
    .word 0xFFFF, 0x1234
    .word 0x8001, 0xFFFF
    .word 0xC003, 0xFFFF
    .word 0xA005, 0xFFFF
    .word 0x9009, 0xFFFF
    .word 0x8811, 0xFFFF
    .word 0x8421, 0xFFFF
    .word 0x8241, 0xFFFF
    .word 0x8181, 0xFFFF
    .word 0xF00F, 0xFFFF
    .word 0x0FF0, 0xFFFF
    .word 0xAAAA, 0xFFFF
