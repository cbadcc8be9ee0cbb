| Sound maps as a game plays them: the boot module opens the audio device
| /ap, creates two sound maps and fills them with the ADPCM groups below
| (map 1: 10 groups, 4-bit stereo at 37,800 Hz, filter 0; map 2: 4 groups,
| 4-bit mono at 18,900 Hz, filter 1, so that its sound depends on the
| decoder history map 1 leaves), plays map 1 and queues map 2 behind it,
| each with a status block whose signal the intercept handler counts, and
| writes a console line as each ends. Then, with the channels swapped by
| SC_Atten, it plays map 1 once more from idle, releases both maps, and
| sleeps until the run's field limit.
|
| The groups follow one rule each, which the WAV checker repeats:
|   map 1, group g: unit u's parameter (g + u) % 4 (filter 0, range 0-3);
|                   data byte k (0-111) = (g x 37 + k x 11 + 5) & 0xFF
|   map 2, group g: unit u's parameter 0x10 + u % 3 (filter 1, range 0-2);
|                   data byte k = (g x 53 + k x 7 + 1) & 0xFF
| Parameter bytes 0-3 and 12-15 are 0.
    .include "demo.inc"
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_SM, 0x3B                | sound-map functions
    .equ SM_CREAT, 0
    .equ SM_OUT, 1
    .equ SM_RELEASE, 3
    .equ SS_ATTEN, 0x3D
    .equ E_NOT_PLAYING, 190

| Static data, after demo.inc's.
    .equ APATH, -0x7D00             | the audio path
    .equ GOT, -0x7CFC               | bit n: signal 0x41 + n taken
    .equ STAT1, -0x7CF0             | status blocks: status word, signal word
    .equ STAT2, -0x7CEC
    .equ STAT3, -0x7CE8
    .equ POS, -0x7CE0               | the position block, 6 bytes
    .text
start:
    lea ap_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 1
    move.l d0, APATH(a6)
    clr.l GOT(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 2

    moveq #1, d3                    | map 1: 4-bit stereo, 37,800 Hz
    moveq #10, d4
    bsr.w create
    ok 3
    eq #1, d0, 4
    lea map1_groups(pc), a1
    move.w #10*128/4-1, d1
1:  move.l (a1)+, (a0)+
    dbra d1, 1b
    moveq #4, d3                    | map 2: 4-bit mono, 18,900 Hz
    moveq #4, d4
    bsr.w create
    ok 5
    eq #2, d0, 6
    lea map2_groups(pc), a1
    move.w #4*128/4-1, d1
1:  move.l (a1)+, (a0)+
    dbra d1, 1b
    move.l APATH(a6), d0            | map 1's header names its 10 groups
    move.l #SS_SM, d1
    moveq #0, d2
    moveq #1, d3
    os9 I_GetStt
    ok 7
    moveq #0, d0
    move.w 26(a0), d0
    eq #10, d0, 8
    say created_text

    move.w #0x41, STAT1+2(a6)
    moveq #1, d3
    lea STAT1(a6), a0
    bsr.w play
    ok 9
    move.w #0x42, STAT2+2(a6)
    moveq #2, d3
    lea STAT2(a6), a0
    bsr.w play
    ok 10
    bsr.w position                  | playing: 1,306 frames are 2/75 s
    ok 11
    moveq #0, d0
    move.w POS+2(a6), d0
    eq #2, d0, 12
    say playing_text

    moveq #0, d5
    bsr.w wait_signal
    move.w STAT1(a6), d0
    and.l #1, d0
    eq #1, d0, 13
    say ended1_text
    moveq #1, d5
    bsr.w wait_signal
    move.w STAT2(a6), d0
    and.l #1, d0
    eq #1, d0, 14
    say ended2_text

    bsr.w position                  | idle: refused with 190
    bcc.w 9f
    and.l #0xFFFF, d1
    eq #E_NOT_PLAYING, d1, 15
    say idle_text

    move.l APATH(a6), d0            | left and right swapped
    move.l #SS_ATTEN, d1
    moveq #0, d2
    move.l #0x00FF00FF, d3
    os9 I_SetStt
    ok 16
    move.w #0x43, STAT3+2(a6)
    moveq #1, d3
    lea STAT3(a6), a0
    bsr.w play
    ok 17
    moveq #2, d5
    bsr.w wait_signal
    say ended3_text

    moveq #1, d3
    bsr.w release
    ok 18
    moveq #2, d3
    bsr.w release
    ok 19
    moveq #1, d3                    | the lowest id is free again
    moveq #1, d4
    bsr.w create
    ok 20
    eq #1, d0, 21
    say released_text
2:  moveq #0, d0
    os9 F_Sleep
    bra.s 2b
9:  move.w #22, d1
    bra.w fail

| Sleeps until signal 0x41 + D5 has been taken.
wait_signal:
    move.l GOT(a6), d0
    btst d5, d0
    bne.s 1f
    moveq #0, d0
    os9 F_Sleep
    bra.s wait_signal
1:  rts

| SM_Creat with coding D3 and D4 groups: D0 the id, A0 the data.
create:
    moveq #SM_CREAT, d2
    bra.s sm_call
| SM_Out of map D3 with the status block at A0.
play:
    moveq #SM_OUT, d2
    bra.s sm_call
| Release of map D3.
release:
    moveq #SM_RELEASE, d2
sm_call:
    move.l APATH(a6), d0
    move.l #SS_SM, d1
    os9 I_SetStt
    rts

| The position block into POS; the carry tells.
position:
    move.l APATH(a6), d0
    move.l #SS_SM, d1
    moveq #1, d2
    lea POS(a6), a0
    os9 I_GetStt
    rts

handler:
    moveq #0, d0
    move.w d1, d0
    sub.w #0x41, d0
    bcs.s 9f
    cmp.w #3, d0
    bcc.s 9f
    move.l GOT(a6), d2
    bset d0, d2
    move.l d2, GOT(a6)
9:  os9 F_RTE

    demo_routines

ap_name:
    .asciz "/ap"
created_text:
    .asciz "sound maps 1 and 2 created"
playing_text:
    .asciz "map 1 playing, map 2 queued, length 2"
ended1_text:
    .asciz "map 1 ended"
ended2_text:
    .asciz "map 2 ended"
idle_text:
    .asciz "idle position refused: 190"
ended3_text:
    .asciz "map 1 swapped ended"
released_text:
    .asciz "maps released, id 1 free again"
    .even

map1_groups:
    .set g, 0
    .rept 10
    .byte 0, 0, 0, 0
    .set u, 0
    .rept 8
    .byte (g + u) % 4
    .set u, u + 1
    .endr
    .byte 0, 0, 0, 0
    .set k, 0
    .rept 112
    .byte (g * 37 + k * 11 + 5) & 0xFF
    .set k, k + 1
    .endr
    .set g, g + 1
    .endr

map2_groups:
    .set g, 0
    .rept 4
    .byte 0, 0, 0, 0
    .set u, 0
    .rept 8
    .byte 0x10 + u % 3
    .set u, u + 1
    .endr
    .byte 0, 0, 0, 0
    .set k, 0
    .rept 112
    .byte (g * 53 + k * 7 + 1) & 0xFF
    .set k, k + 1
    .endr
    .set g, g + 1
    .endr
