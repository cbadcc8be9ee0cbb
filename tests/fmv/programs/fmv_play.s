| Full-motion video as a game plays it: the boot module shows a display
| whose planes are off and whose image coding asks for the FMV plane behind
| them (icm bit 18), opens /mv and /ma, asks for the three events of the
| play (first picture, end of video, end of audio) as signals of base
| 0x8800, lays two rings of two play control lists (video and sound) and
| their channel index lists, and then runs the list of steps in the disc's
| file STEPS ("V P" plays the stream once). The real-time file STREAM.RTF
| holds an MPEG program stream in video sectors on channel 1 and audio
| sectors on channel 2. The steps, one letter each, spaces between them
| ignored:
|   V  MV_Play and MA_Play (the sound waiting for the /mv path) on the two
|      rings, the picture window shown at (200, 80);
|   P  SS_Play of STREAM.RTF with the video's and the sound's lists
|      ("fmv disc: playing");
|   A  SS_Abort of that play ("fmv disc: video aborted");
|   z  its path's position back to 0;
|   d  the plays after it hand the video's lists over as the data lists
|      (for a disc whose video lies in data sectors);
|   m  SS_Play of MUSIC.RTF: CD-i ADPCM on channel 0, played straight to
|      the sound, no lists;
|   M  the same with the video's lists as its data lists, as a game that
|      shares one table of lists among all its plays;
|   x  SS_Abort of the music ("fmv disc: music aborted");
|   a number: sleeps that many ticks (again when a signal wakes it early).
| The intercept handler writes one console line per event signal:
|   "fmv disc: first picture", "fmv disc: video ended",
|   "fmv disc: audio ended";
| the first picture forgets the ends that came before it (those of a play
| that was aborted and started again). After the last step, once the first
| picture and then both ends have come, the video's CD play must not have
| finished with an error (check 24); the main loop writes the picture size
| from the info block ("fmv disc: info <width x 2> <height x 2>") and
| sleeps until the run's field limit.
    .include "demo.inc"
    .include "cd_play.inc"
    .equ F_Time, 0x15
    .equ F_SRqMem, 0x28
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_PLAY, 0x2D
    .equ SS_SEEK, 0x30
    .equ SS_ABORT, 0x31
    .equ SS_DC, 0x56
    .equ DC_CrFCT, 0
    .equ DC_WrFCT, 2
    .equ DC_Exec, 14

    .equ MV_OPEN, 0x130
    .equ MV_INFO, 0x131
    .equ MV_PLAY, 0x10E
    .equ MV_POSITION, 0x10F
    .equ MV_SHOW, 0x112
    .equ MV_EVENTS, 0x113
    .equ MA_OPEN, 0x138
    .equ MA_PLAY, 0x124
    .equ MA_EVENTS, 0x126

    .equ MUSIC_CHANNEL, 0
    .equ VIDEO_CHANNEL, 1
    .equ AUDIO_CHANNEL, 2
    .equ SIG_FIRST, 0x8802
    .equ SIG_VIDEO_END, 0x8810
    .equ SIG_AUDIO_END, 0x8808
    .equ SECTOR, 2324
    .equ STEPS_SIZE, 0x100

| Static data, after demo.inc's.
    .equ VPATH, -0x7D00
    .equ MVPATH, -0x7CFC
    .equ MAPATH, -0x7CF8
    .equ CDPATH, -0x7CF4
    .equ SEEN, -0x7CF0              | bit 0 first picture, 1 video end, 2 audio end
    .equ VSTATUS, -0x7CEC           | the plays' status words
    .equ ASTATUS, -0x7CEA
    .equ DATA_LISTS, -0x7CE8        | not 0: the video's lists go as data lists
    .equ PCB, -0x7CC0               | 26 bytes
    .equ PCLS, -0x7C80              | four PCLs: video 0 and 1, audio 2 and 3
    .equ VCIL, -0x7C00              | 32 PCL addresses
    .equ ACIL, -0x7B80              | 16 PCL addresses
    .equ MUSICPATH, -0x7B40
    .equ MUSIC_PCB, -0x7B30         | 26 bytes
    .equ STEPS, -0x7B00             | the steps, NUL-ended
    .text
start:
    clr.l SEEN(a6)
    clr.l DATA_LISTS(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 1

    lea vid_name(pc), a0            | the display: planes off, FMV behind
    moveq #3, d0
    os9 I_Open
    ok 2
    move.l d0, VPATH(a6)
    moveq #0, d3
    moveq #(fct_end-fct)/4, d4
    moveq #0, d5
    moveq #DC_CrFCT, d2
    bsr.w dc_call
    ok 3
    move.l d0, d3
    move.l d0, d7
    moveq #0, d4
    moveq #(fct_end-fct)/4, d5
    lea fct(pc), a0
    moveq #DC_WrFCT, d2
    bsr.w dc_call
    ok 4
    move.l d7, d3
    moveq #0, d4
    moveq #DC_Exec, d2
    bsr.w dc_call
    ok 5

    lea mv_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 6
    move.l d0, MVPATH(a6)
    move.l #MV_OPEN, d1
    os9 I_GetStt
    ok 7
    lea ma_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 8
    move.l d0, MAPATH(a6)
    move.l #MA_OPEN, d1
    os9 I_GetStt
    ok 9
    lea stream_name(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 10
    move.l d0, CDPATH(a6)

    move.l #4*SECTOR, d0            | the lists' buffers
    os9 F_SRqMem
    ok 11
    lea PCLS(a6), a0                | PCL i: buffer i, next i ^ 1
    moveq #0, d2
1:  clr.l PCL_CTRL(a0)
    clr.w PCL_SIG(a0)
    move.l d2, d0
    eor.w #1, d0
    mulu #PCL_SIZE, d0
    lea PCLS(a6), a1
    add.l d0, a1
    move.l a1, PCL_NXT(a0)
    move.l a2, PCL_BUF(a0)
    move.l #1, PCL_SZ(a0)
    clr.l 18(a0)
    clr.w 22(a0)
    clr.l PCL_CNT(a0)
    lea SECTOR(a2), a2
    lea PCL_SIZE(a0), a0
    addq.w #1, d2
    cmp.w #4, d2
    bne.s 1b
    lea VCIL(a6), a0                | both CILs empty but their channel
    moveq #32+16-1, d1
2:  clr.l (a0)+
    dbra d1, 2b
    lea PCLS(a6), a0
    move.l a0, VCIL+4*VIDEO_CHANNEL(a6)
    lea 2*PCL_SIZE(a0), a0
    move.l a0, ACIL+4*AUDIO_CHANNEL(a6)

    bsr.w read_steps
    lea STEPS(a6), a3               | A3: the next step, kept by every step

| Runs the steps: a number sleeps, a letter runs its routine from the
| table; a letter that is not there fails check 28.
next_step:
    moveq #0, d0
    move.b (a3)+, d0
    beq.s wait
    cmp.b #0x20, d0
    beq.s next_step
    cmp.b #0x30, d0
    blo.s 3f
    cmp.b #0x39, d0
    bhi.s 3f
    sub.b #0x30, d0
1:  moveq #0, d1
    move.b (a3), d1
    sub.b #0x30, d1
    cmp.b #9, d1
    bhi.s 2f
    addq.l #1, a3
    mulu #10, d0
    add.l d1, d0
    bra.s 1b
2:  bsr.w sleep_ticks
    bra.s next_step
3:  lea step_table(pc), a0
4:  move.w (a0)+, d1
    bne.s 5f
    move.w #28, d1
    bra.w fail
5:  move.w (a0)+, d2
    cmp.w d1, d0
    bne.s 4b
    lea step_table(pc), a0
    jsr 0(a0,d2.w)
    bra.s next_step

| Sleeps until all three events have come; signals are taken only at the
| scheduler's points, so none falls between the test and the sleep.
wait:
    cmp.l #7, SEEN(a6)
    beq.s done
    moveq #0, d0
    os9 F_Sleep
    bra.s wait

done:
    moveq #0, d0                    | the video's play had no error
    move.w PCB+PCB_STATUS(a6), d0
    and.w #0x8000, d0
    eq #0, d0, 24
    move.l MVPATH(a6), d0
    move.l #MV_INFO, d1
    os9 I_GetStt
    ok 20
    move.l a0, a2
    lea LINE(a6), a1
    lea info_text(pc), a0
    bsr.w put_text
    moveq #0, d0
    move.w 18(a2), d0
    bsr.w put_dec
    move.b #0x20, (a1)+
    move.w 20(a2), d0
    bsr.w put_dec
    bsr.w line_end
4:  moveq #0, d0
    os9 F_Sleep
    bra.s 4b

| One console line per event signal (D1); every register comes back with
| F$RTE. The first picture starts the count of the play's events anew.
handler:
    lea first_text(pc), a0
    cmp.w #SIG_FIRST, d1
    bne.s 1f
    move.l #1, SEEN(a6)
    bra.s 2f
1:  lea video_text(pc), a0
    moveq #2, d2
    cmp.w #SIG_VIDEO_END, d1
    beq.s 3f
    lea audio_text(pc), a0
    moveq #4, d2
    cmp.w #SIG_AUDIO_END, d1
    bne.s 9f
3:  or.l d2, SEEN(a6)
2:  bsr.w say_text
9:  os9 F_RTE

| The disc's STEPS into STEPS(a6), NUL-ended.
read_steps:
    lea steps_name(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 26
    move.l d0, d4
    lea STEPS(a6), a0
    move.l #STEPS_SIZE-1, d1
    os9 I_Read
    ok 27
    lea STEPS(a6), a0
    clr.b 0(a0,d1.l)
    move.l d4, d0
    os9 I_Close
    rts

| Sleeps D0 ticks from now: again for the ticks left when a signal woke it
| early (F$Time gives the tick count in D3).
sleep_ticks:
    tst.l d0
    beq.s 2f
    move.l d0, d5
    os9 F_Time
    add.l d3, d5                    | D5: the tick to wake at
    move.l d5, d0
    sub.l d3, d0
1:  os9 F_Sleep
    os9 F_Time
    move.l d5, d0
    sub.l d3, d0
    bhi.s 1b
2:  rts

| Each step's letter and its routine's offset from the table.
step_table:
    .word 0x56, step_channels-step_table     | V
    .word 0x50, step_play-step_table         | P
    .word 0x41, step_abort-step_table        | A
    .word 0x7A, step_rewind-step_table       | z
    .word 0x64, step_data_lists-step_table   | d
    .word 0x6D, step_music-step_table        | m
    .word 0x4D, step_music_lists-step_table  | M
    .word 0x78, step_music_abort-step_table  | x
    .word 0

step_channels:
    move.l MVPATH(a6), d0           | the video: events, play, window
    move.l #MV_EVENTS, d1
    move.l #0x8812, d3
    os9 I_SetStt
    ok 12
    move.l #MV_PLAY, d1
    lea PCLS(a6), a1
    lea VSTATUS(a6), a4
    move.w #0xFFFF, (a4)
    os9 I_SetStt
    ok 13
    move.l #MV_POSITION, d1
    move.l #(200<<16)+80, d3
    os9 I_SetStt
    ok 14
    move.l #MV_SHOW, d1
    os9 I_SetStt
    ok 15
    move.l MAPATH(a6), d0           | the sound, waiting for the video
    move.l #MA_EVENTS, d1
    move.l #0x8808, d3
    os9 I_SetStt
    ok 16
    move.l #MA_PLAY, d1
    lea PCLS+2*PCL_SIZE(a6), a1
    lea ASTATUS(a6), a4
    move.w #0xFFFF, (a4)
    move.l MVPATH(a6), d6
    os9 I_SetStt
    ok 17
    eq #0, VSTATUS(a6), 18          | both plays cleared their status words
    rts

step_play:
    lea PCB(a6), a0
    clr.w PCB_STATUS(a0)
    clr.w PCB_SIG(a0)
    move.l #1000, PCB_REC(a0)
    move.l #(1<<VIDEO_CHANNEL)+(1<<AUDIO_CHANNEL), PCB_CHAN(a0)
    clr.w PCB_ACHAN(a0)             | MPEG audio goes to the list, not to ADPCM
    lea VCIL(a6), a1
    move.l a1, PCB_VIDEO(a0)
    clr.l PCB_DATA(a0)
    tst.l DATA_LISTS(a6)
    beq.s 1f
    clr.l PCB_VIDEO(a0)
    move.l a1, PCB_DATA(a0)
1:  lea ACIL(a6), a1
    move.l a1, PCB_AUDIO(a0)
    say start_text
    move.l CDPATH(a6), d0
    move.l #SS_PLAY, d1
    lea PCB(a6), a0
    os9 I_SetStt
    ok 19
    rts

step_abort:
    move.l CDPATH(a6), d0
    move.l #SS_ABORT, d1
    os9 I_SetStt
    ok 25
    say aborted_text
    rts

step_rewind:
    move.l CDPATH(a6), d0
    move.l #SS_SEEK, d1
    moveq #0, d2
    os9 I_SetStt
    ok 29
    rts

step_data_lists:
    move.l #1, DATA_LISTS(a6)
    rts

step_music:
    lea MUSIC_PCB(a6), a0
    clr.l PCB_DATA(a0)
    bra.s play_music

step_music_lists:
    lea MUSIC_PCB(a6), a0
    lea VCIL(a6), a1
    move.l a1, PCB_DATA(a0)

| SS_Play of MUSIC.RTF with the block at A0 (its data list set), its sound
| straight to the ADPCM player.
play_music:
    move.l a0, a2
    lea music_name(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 21
    move.l d0, MUSICPATH(a6)
    move.l a2, a0
    clr.w PCB_STATUS(a0)
    clr.w PCB_SIG(a0)
    move.l #1000, PCB_REC(a0)
    move.l #1<<MUSIC_CHANNEL, PCB_CHAN(a0)
    move.w #1<<MUSIC_CHANNEL, PCB_ACHAN(a0)
    clr.l PCB_VIDEO(a0)
    clr.l PCB_AUDIO(a0)
    move.l MUSICPATH(a6), d0
    move.l #SS_PLAY, d1
    os9 I_SetStt
    ok 22
    rts

step_music_abort:
    move.l MUSICPATH(a6), d0
    move.l #SS_ABORT, d1
    os9 I_SetStt
    ok 23
    say music_aborted_text
    rts

| D2.w the function on the display path; the carry tells the answer.
dc_call:
    move.l VPATH(a6), d0
    move.l #SS_DC, d1
    os9 I_SetStt
    rts

    demo_routines

fct:
    .long 0xC0040000                | planes off, the FMV plane behind
    .long 0xC1800808
    .long 0xD8000001                | backdrop blue
fct_end:

vid_name:
    .asciz "/vid"
mv_name:
    .asciz "/mv"
ma_name:
    .asciz "/ma"
stream_name:
    .asciz "STREAM.RTF"
music_name:
    .asciz "MUSIC.RTF"
steps_name:
    .asciz "STEPS"
start_text:
    .asciz "fmv disc: playing"
aborted_text:
    .asciz "fmv disc: video aborted"
music_aborted_text:
    .asciz "fmv disc: music aborted"
first_text:
    .asciz "fmv disc: first picture"
video_text:
    .asciz "fmv disc: video ended"
audio_text:
    .asciz "fmv disc: audio ended"
info_text:
    .asciz "fmv disc: info "
    .even
