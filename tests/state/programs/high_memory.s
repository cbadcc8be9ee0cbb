| Records kept above the heap's high-water mark, where no state reaches: the
| boot module keeps its play control block, its play control lists, their
| channel index lists and buffers, the sound map's status block and a count
| of the signals it takes at fixed addresses from HIGH on, which it never
| requests from the heap, and plays there what a game plays at once:
|   - a sound map of 300 groups (4-bit mono at 18,900 Hz, some 3.5 s),
|     created and filled on the heap, its status block at SMSTAT;
|   - SS_Play on STREAM.RTF, whose MPEG program stream lies in video
|     sectors on channel 1 and audio sectors on channel 2, interleaved with
|     data sectors on channel 3 that each end a record: the MPEG sectors go
|     through two rings of two lists to MV_Play and MA_Play, the data
|     sectors into one list whose buffer holds them all, and the CD file
|     manager counts the record ends down in the block from 1,000.
| The intercept handler counts every signal at SIGS, marks the three events
| of the MPEG play (first picture, end of video, end of audio); once all
| three have come, the main loop writes "high memory: records <count>" and
| sleeps until the run's field limit. A failed check ends the program with
| its number.
    .include "demo.inc"
    .include "cd_play.inc"
    .equ F_SRqMem, 0x28
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_PLAY, 0x2D
    .equ SS_SM, 0x3B
    .equ SM_CREAT, 0
    .equ SM_OUT, 1
    .equ SS_DC, 0x56
    .equ DC_CrFCT, 0
    .equ DC_WrFCT, 2
    .equ DC_Exec, 14

    .equ MV_OPEN, 0x130
    .equ MV_PLAY, 0x10E
    .equ MV_POSITION, 0x10F
    .equ MV_SHOW, 0x112
    .equ MV_EVENTS, 0x113
    .equ MA_OPEN, 0x138
    .equ MA_PLAY, 0x124
    .equ MA_EVENTS, 0x126

    .equ VIDEO_CHANNEL, 1
    .equ AUDIO_CHANNEL, 2
    .equ DATA_CHANNEL, 3
    .equ SIG_FIRST, 0x8802
    .equ SIG_VIDEO_END, 0x8810
    .equ SIG_AUDIO_END, 0x8808
    .equ SIG_RECORD, 0x60
    .equ SIG_MAP_END, 0x41
    .equ SECTOR, 2324
    .equ DATA_SECTOR, 2048
    .equ DATA_SECTORS, 1000         | far more than the file holds
    .equ MAP_GROUPS, 300

| Fixed addresses far above the heap's high-water mark.
    .equ HIGH, 0xC00000
    .equ PCB, HIGH                  | 26 bytes
    .equ SIGS, HIGH+0x40            | signals taken
    .equ SMSTAT, HIGH+0x48          | the sound map's status block
    .equ VSTATUS, HIGH+0x50         | the MPEG plays' status words
    .equ ASTATUS, HIGH+0x52
    .equ PCLS, HIGH+0x100           | five PCLs: video 0 and 1, audio 2 and 3, data 4
    .equ VCIL, HIGH+0x200           | 32 PCL addresses
    .equ ACIL, HIGH+0x280           | 16 PCL addresses
    .equ DCIL, HIGH+0x300           | 32 PCL addresses
    .equ MPEG_BUF, HIGH+0x1000      | four sectors
    .equ DATA_BUF, HIGH+0x10000     | DATA_SECTORS sectors

| Static data, after demo.inc's.
    .equ VPATH, -0x7D00
    .equ MVPATH, -0x7CFC
    .equ MAPATH, -0x7CF8
    .equ CDPATH, -0x7CF4
    .equ SEEN, -0x7CF0              | bit 0 first picture, 1 video end, 2 audio end
    .equ APATH, -0x7CEC
    .text
start:
    clr.l SEEN(a6)
    clr.l SIGS
    lea handler(pc), a0
    os9 F_Icpt
    ok 1

    moveq #16, d0                   | the heap ends far below HIGH
    os9 F_SRqMem
    ok 2
    cmp.l #HIGH-0x100000, a2
    blo.s 1f
    move.w #3, d1
    bra.w fail
1:
    lea ap_name(pc), a0             | the sound map, filled and playing
    moveq #3, d0
    os9 I_Open
    ok 4
    move.l d0, APATH(a6)
    moveq #SM_CREAT, d2
    moveq #4, d3
    move.l #MAP_GROUPS, d4
    bsr.w sm_call
    ok 5
    move.l d0, d7
    move.l #0x10325476, d2
    move.w #MAP_GROUPS*128/4-1, d1
2:  move.l d2, (a0)+
    add.l #0x01030507, d2
    dbra d1, 2b
    clr.w SMSTAT
    move.w #SIG_MAP_END, SMSTAT+2
    moveq #SM_OUT, d2
    move.l d7, d3
    lea SMSTAT, a0
    bsr.w sm_call
    ok 6

    lea vid_name(pc), a0            | the display: planes off, FMV behind
    moveq #3, d0
    os9 I_Open
    ok 7
    move.l d0, VPATH(a6)
    moveq #0, d3
    moveq #(fct_end-fct)/4, d4
    moveq #0, d5
    moveq #DC_CrFCT, d2
    bsr.w dc_call
    ok 8
    move.l d0, d3
    move.l d0, d7
    moveq #0, d4
    moveq #(fct_end-fct)/4, d5
    lea fct(pc), a0
    moveq #DC_WrFCT, d2
    bsr.w dc_call
    ok 9
    move.l d7, d3
    moveq #0, d4
    moveq #DC_Exec, d2
    bsr.w dc_call
    ok 10

    lea mv_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 11
    move.l d0, MVPATH(a6)
    move.l #MV_OPEN, d1
    os9 I_GetStt
    ok 12
    lea ma_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 13
    move.l d0, MAPATH(a6)
    move.l #MA_OPEN, d1
    os9 I_GetStt
    ok 14
    lea stream_name(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 15
    move.l d0, CDPATH(a6)

    lea PCLS, a0                    | MPEG PCL i: buffer i, next i ^ 1
    lea MPEG_BUF, a2
    moveq #0, d2
1:  clr.l PCL_CTRL(a0)
    clr.w PCL_SIG(a0)
    move.l d2, d0
    eor.w #1, d0
    mulu #PCL_SIZE, d0
    lea PCLS, a1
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
    clr.l PCL_CTRL(a0)              | the data PCL: room for every data sector
    clr.w PCL_SIG(a0)
    clr.l PCL_NXT(a0)
    move.l #DATA_BUF, PCL_BUF(a0)
    move.l #DATA_SECTORS, PCL_SZ(a0)
    clr.l 18(a0)
    clr.w 22(a0)
    clr.l PCL_CNT(a0)
    lea VCIL, a0                    | the CILs empty but their channel
    moveq #32+16+32-1, d1
2:  clr.l (a0)+
    dbra d1, 2b
    move.l #PCLS, VCIL+4*VIDEO_CHANNEL
    move.l #PCLS+2*PCL_SIZE, ACIL+4*AUDIO_CHANNEL
    move.l #PCLS+4*PCL_SIZE, DCIL+4*DATA_CHANNEL

    move.l MVPATH(a6), d0           | the video: events, play, window
    move.l #MV_EVENTS, d1
    move.l #0x8812, d3
    os9 I_SetStt
    ok 16
    move.l #MV_PLAY, d1
    lea PCLS, a1
    lea VSTATUS, a4
    move.w #0xFFFF, (a4)
    os9 I_SetStt
    ok 17
    move.l #MV_POSITION, d1
    move.l #(200<<16)+80, d3
    os9 I_SetStt
    ok 18
    move.l #MV_SHOW, d1
    os9 I_SetStt
    ok 19
    move.l MAPATH(a6), d0           | the sound, waiting for the video
    move.l #MA_EVENTS, d1
    move.l #0x8808, d3
    os9 I_SetStt
    ok 20
    move.l #MA_PLAY, d1
    lea PCLS+2*PCL_SIZE, a1
    lea ASTATUS, a4
    move.w #0xFFFF, (a4)
    move.l MVPATH(a6), d6
    os9 I_SetStt
    ok 21

    lea PCB, a0
    clr.w PCB_STATUS(a0)
    move.w #SIG_RECORD, PCB_SIG(a0)
    move.l #1000, PCB_REC(a0)
    move.l #(1<<VIDEO_CHANNEL)+(1<<AUDIO_CHANNEL)+(1<<DATA_CHANNEL), PCB_CHAN(a0)
    clr.w PCB_ACHAN(a0)             | MPEG audio goes to the list, not to ADPCM
    move.l #VCIL, PCB_VIDEO(a0)
    move.l #ACIL, PCB_AUDIO(a0)
    move.l #DCIL, PCB_DATA(a0)
    say start_text
    move.l CDPATH(a6), d0
    move.l #SS_PLAY, d1
    lea PCB, a0
    os9 I_SetStt
    ok 22

| Sleeps until all three events have come; signals are taken only at the
| scheduler's points, so none falls between the test and the sleep.
wait:
    cmp.l #7, SEEN(a6)
    beq.s done
    moveq #0, d0
    os9 F_Sleep
    bra.s wait

done:
    lea LINE(a6), a1
    lea records_text(pc), a0
    bsr.w put_text
    move.l PCB+PCB_REC, d0
    bsr.w put_dec
    bsr.w line_end
4:  moveq #0, d0
    os9 F_Sleep
    bra.s 4b

| Counts every signal (D1) and marks the MPEG play's events; every register
| comes back with F$RTE.
handler:
    addq.l #1, SIGS
    moveq #1, d2
    cmp.w #SIG_FIRST, d1
    beq.s 1f
    moveq #2, d2
    cmp.w #SIG_VIDEO_END, d1
    beq.s 1f
    moveq #4, d2
    cmp.w #SIG_AUDIO_END, d1
    bne.s 9f
1:  or.l d2, SEEN(a6)
9:  os9 F_RTE

| D2.w the function on the display path; the carry tells the answer.
dc_call:
    move.l VPATH(a6), d0
    move.l #SS_DC, d1
    os9 I_SetStt
    rts

| D2.w the sound-map function on the audio path; the carry tells.
sm_call:
    move.l APATH(a6), d0
    move.l #SS_SM, d1
    os9 I_SetStt
    rts

    demo_routines

fct:
    .long 0xC0040000                | planes off, the FMV plane behind
    .long 0xC1800808
    .long 0xD8000001                | backdrop blue
fct_end:

ap_name:
    .asciz "/ap"
vid_name:
    .asciz "/vid"
mv_name:
    .asciz "/mv"
ma_name:
    .asciz "/ma"
stream_name:
    .asciz "STREAM.RTF"
start_text:
    .asciz "high memory: playing"
records_text:
    .asciz "high memory: records "
    .even
