| Bands of plane codings down the frame, laid out by line control tables
| that hand over to each other: plane A's FCT starts LCT A1 at its line 0,
| whose last row links (DC_LLnk) to line 2 of A2, a table of half rows
| (line mode 0), so to its row 1; A2's last row holds two link words
| written directly, the later one to A3. Plane B's FCT starts its LCT of
| half rows at line 120, that is row 60, and that table's last row links
| to B2. The FCTs load all four CLUT banks, plane A banks 0 and 1, plane B
| banks 2 and 3; LCT rows of both planes change entries part-way down.
|
|   lines   0-9    both planes off: the backdrop
|          10-29   plane A CLUT8
|          30-59   plane A CLUT7, entries 3 and 69 changed at line 30
|          60-89   plane B CLUT7 (entries 128-255), entry 202 changed at
|                  line 15 from a row of the half-row table
|          90-119  plane A CLUT7 from the upper half (icm bit 22)
|         120-149  plane A CLUT4
|         150-179  plane A CLUT4 at double resolution
|         180-209  plane B CLUT4 at double resolution (entries 128-143)
|         210-239  both planes CLUT7 from the lower half, mixed; entry 71
|                  changed at line 211 through plane B's bank 1
| Rows of plane B that load icm or tcr must change nothing.
    .include "video.inc"
    .equ BLOCK_SIZE, 0x10000
    .equ SEED, 0x00
    .equ DATA_A, 0x0000
    .equ DATA_B, 0x6000

    .equ FCT_A, 0                   | IDS slots
    .equ FCT_B, 1
    .equ LCT_A1, 2
    .equ LCT_A2, 3
    .equ LCT_A3, 4
    .equ LCT_B, 5
    .equ LCT_B2, 6
    .text
start:
    setup BLOCK_SIZE, SEED

    new_fct 0, fct_a, 0, 2, FCT_A, 11
    new_fct 1, fct_b, 2, 2, FCT_B, 13
    new_lct 0, 120, 1, LCT_A1, 15
    new_lct 0, 122, 0, LCT_A2, 16
    new_lct 0, 60, 1, LCT_A3, 17
    new_lct 1, 240, 0, LCT_B, 18
    new_lct 1, 180, 1, LCT_B2, 19

    lct_words LCT_A1, lct_a1
    lct_words LCT_A2, lct_a2
    lct_words LCT_A3, lct_a3
    lct_words LCT_B, lct_b

    move.l IDS+4*LCT_B2(a6), d3     | B2 in blocks (DC_WrLCT)
    moveq #0, d4
    moveq #0, d5
    moveq #1, d6
    moveq #2, d7
    lea b2_line0(pc), a0
    bsr.w lct_block
    move.w #120, d4
    moveq #1, d5
    moveq #1, d6
    moveq #3, d7
    lea b2_line120(pc), a0
    bsr.w lct_block
    move.w #150, d4
    moveq #0, d5
    moveq #2, d6
    moveq #2, d7
    lea b2_line150(pc), a0
    bsr.w lct_block

    move.l IDS+4*LCT_A2(a6), d3     | A2's last row: two links, the later wins
    moveq #120, d4
    moveq #1, d5
    move.l #0x2007F000, d6          | to LCT 127, which cannot be
    dc DC_WrLI, 20
    moveq #5, d5
    move.l IDS+4*LCT_A3(a6), d6
    moveq #12, d0
    lsl.l d0, d6
    or.l #0x20000000, d6            | to A3, row 0
    dc DC_WrLI, 21

    move.l IDS+4*LCT_A1(a6), d3     | A1 line 119 -> A2 line 2 (row 1)
    moveq #119, d4
    move.l IDS+4*LCT_A2(a6), d5
    moveq #2, d6
    dc DC_LLnk, 22
    move.l IDS+4*LCT_B(a6), d3      | B line 239 (row 119) -> B2 line 0
    move.w #239, d4
    move.l IDS+4*LCT_B2(a6), d5
    moveq #0, d6
    dc DC_LLnk, 23

    flnk FCT_A, LCT_A1, 0, 24
    flnk FCT_B, LCT_B, 120, 25      | row 60 of the half-row table

    exec FCT_A, FCT_B, 26
    bra.w sleep_forever

    video_routines

fct_a:
    .long 0xC0000000                | both planes off
    .long 0xC1800808                | not mixed; neither plane transparent
    .long 0xC2000000                | plane A in front
    .long 0xD8000009                | backdrop bright blue
    .long 0x78000000
    .long 0x20001000                | a link word in an FCT does nothing
    .long 0x40000000 + DATA_A
fct_a_end:
fct_b:
    .long 0x78000000
    .long 0xC0000B0B                | from plane B: ignored
fct_b_end:

lct_a1:
    .word 10, 0
    .long 0xC0000001                | plane A CLUT8
    .word 30, 0
    .long 0xC0000003                | plane A CLUT7, its address running on
    .word 30, 1
    .long 0xC3000000
    .word 30, 2
    .long 0x83EB1010                | entry 3 red
    .word 30, 3
    .long 0xC3000001
    .word 30, 4
    .long 0x8510EB10                | entry 69 green
    .word 60, 0
    .long 0xC0000300                | plane A off, plane B CLUT7
    .word 90, 0
    .long 0xC0400004                | plane A CLUT7, upper half
    .word 90, 6
    .long 0x40000000 + DATA_A + 0x100
    .word -1
lct_a2:                             | lines 120-179: rows 1-60, line numbers halved
    .word 2, 0
    .long 0xC000000B                | plane A CLUT4
    .word 62, 0
    .long 0x78000100                | double resolution
    .word 63, 3
    .long 0x40000000 + DATA_A + 0x40
    .word -1
lct_a3:                             | lines 180-239
    .word 0, 0
    .long 0xC0000B00                | plane A off, plane B CLUT4
    .word 30, 0
    .long 0xC0000404                | both CLUT7, lower half
    .word 30, 1
    .long 0xC1000808                | mixed
    .word 30, 2
    .long 0x40000000 + DATA_A + 0x1000
    .word -1
lct_b:                              | line numbers halved: both are row 75
    .word 150, 2
    .long 0xC3000003
    .word 151, 3
    .long 0x8AEBEB10                | entry 202 yellow
    .word -1
b2_line0:                           | line 60
    .long 0x40000000 + DATA_B
    .long 0xC1000000                | from plane B: ignored
b2_line120:                         | line 180, from column 1
    .long 0x78000100
    .long 0x40000000 + DATA_B + 0x80
    .long 0xC0000505                | from plane B: ignored
b2_line150:                         | lines 210 and 211
    .long 0x78000000
    .long 0x40000000 + DATA_B + 0x2000
    .long 0xC3000001                | plane B's bank 1: entry 71 cyan
    .long 0x8710EBEB
