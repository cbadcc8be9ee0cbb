| The display bench's boot module: both planes shown on every line, plane A
| in 8-bit CLUT coding and plane B in 7-bit CLUT coding from the upper half,
| both weighted, plane A keyed, the planes mixed, two region entries that
| change the weights along each line. After setting the display up it sleeps
| for ever, so every field of the run is the display's own work.
| Assembled with SOUND_MAP_SCENE defined (sound_map_scene.s), it first
| starts a sound map of 65,535 groups of 4-bit mono sound at 18,900 Hz
| (13 minutes, silent: the heap gives the groups zeroed), as the state
| bench's sound-map scene.

    .equ F_Exit, 0x06
    .equ F_Sleep, 0x0A
    .equ F_SRqMem, 0x28
    .equ I_Open, 0x84
    .equ I_SetStt, 0x8E
    .equ SS_DC, 0x56
    .equ SS_SM, 0x3B
    .equ PLANE_BYTES, 384 * 240

    .macro os9 code
    trap #0
    .word \code
    .endm

| Ends the program with status n unless the carry is clear.
    .macro ok n
    bcc.s .Lok\@
    move.w #\n, d1
    bra.w fail
.Lok\@:
    .endm

    .text
start:
    lea vid_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 1
    move.w d0, d7                   | the video path

    move.l #2 * PLANE_BYTES, d0
    os9 F_SRqMem
    ok 2
    move.l a2, a4                   | plane A's bytes, then plane B's

| Plane bytes: a pattern that changes along the line and from line to line.
    move.l a4, a1
    move.l #2 * PLANE_BYTES - 1, d1
    moveq #0, d2
fill:
    move.b d2, (a1)+
    addq.b #7, d2
    subq.l #1, d1
    bpl.s fill

| The field table of plane A: codings, transparency, plane order, weights,
| key, regions, plane A's address and 64 CLUT entries of bank 0.
    lea fct_a(pc), a3
    move.l a4, d0
    or.l #0x40000000, d0
    move.l d0, FCT_A_ADDRESS(a3)
    lea FCT_A_CLUT(a3), a1
    moveq #0, d1
clut:
    move.l d1, d0
    mulu #0x0301, d0                | some colour from the index
    lsl.l #4, d0
    and.l #0x00FFFFFF, d0
    move.l d1, d2
    add.l #0x80, d2
    ror.l #8, d2
    or.l d2, d0
    move.l d0, (a1)+
    addq.l #1, d1
    cmp.l #64, d1
    bne.s clut
    moveq #FCT_A_WORDS, d4
    bsr.w make_fct
    move.l d0, d6                   | FCT id of plane A

| The field table of plane B: its address and the upper CLUT half (bank 2).
    lea fct_b(pc), a3
    move.l a4, d0
    add.l #PLANE_BYTES, d0
    or.l #0x40000000, d0
    move.l d0, (a3)
    moveq #FCT_B_WORDS, d4
    bsr.w make_fct
    move.l d0, d5                   | FCT id of plane B

    move.w d7, d0
    move.w #SS_DC, d1
    moveq #14, d2                   | DC_Exec
    move.l d6, d3
    move.l d5, d4
    os9 I_SetStt
    ok 5

    .ifdef SOUND_MAP_SCENE
    lea ap_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 6
    move.w d0, d6                   | the audio path
    move.w #SS_SM, d1
    moveq #0, d2                    | SM_Creat
    moveq #4, d3                    | 4-bit mono, 18,900 Hz
    move.l #65535, d4               | groups
    os9 I_SetStt
    ok 7
    move.l d0, d3                   | SM_Out of the new map, no status block
    move.w d6, d0
    move.w #SS_SM, d1
    moveq #1, d2
    sub.l a0, a0
    os9 I_SetStt
    ok 8
    .endif

sleep:
    moveq #0, d0
    os9 F_Sleep
    bra.s sleep

| Creates an FCT of d4 words and writes the words at a3 into it; d0 = id.
make_fct:
    move.w d7, d0
    move.w #SS_DC, d1
    moveq #0, d2                    | DC_CrFCT
    moveq #0, d3
    move.l d4, -(a7)
    moveq #0, d5
    os9 I_SetStt
    ok 3
    move.l (a7)+, d5                | the count
    move.l d0, d3                   | the id
    move.l d0, -(a7)
    move.w d7, d0
    move.w #SS_DC, d1
    moveq #2, d2                    | write FCT words
    moveq #0, d4
    move.l a3, a0
    os9 I_SetStt
    ok 4
    move.l (a7)+, d0
    rts

fail:
    os9 F_Exit

ap_name:
    .asciz "/ap"
vid_name:
    .asciz "/vid"
    .even

fct_a:
    .long 0xC0000301                | plane A CLUT8, plane B CLUT7 upper
    .long 0xC1000901                | A keyed, B "not key", mixed
    .long 0xC2000000
    .long 0xDB000030                | weights
    .long 0xDC000028
    .long 0xC4404040                | key of plane A
    .long 0xC7030303
    .long 0xC6808080                | key of plane B
    .long 0xD0C0F100                | region: plane A's weight 60 from x 256
    .long 0xD1E0A200                | region: plane B's weight 40 from x 512
    .long 0xD2000000                | end of the set
fct_a_address:
    .long 0
fct_a_clut:
    .fill 64, 4, 0
fct_a_end:
    .equ FCT_A_ADDRESS, fct_a_address - fct_a
    .equ FCT_A_CLUT, fct_a_clut - fct_a
    .equ FCT_A_WORDS, (fct_a_end - fct_a) / 4

fct_b:
    .long 0
    .long 0xC3000002                | plane B's CLUT loads go to bank 2
    .long 0x80102030
    .long 0x81405060
    .long 0x827080A0
    .long 0x83C0D0E0
fct_b_end:
    .equ FCT_B_WORDS, (fct_b_end - fct_b) / 4
