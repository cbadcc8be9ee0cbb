| Real-time streaming as a game does it: the boot module opens the
| real-time file STREAM.RTF, builds a play control block that selects
| channels 1 and 2 with audio channel 1 (so channel 1's audio sectors are
| played, not stored) and a data channel index list whose channel 2 entry
| starts a ring of three play control lists of two sectors each (buffers
| from F$SRqMem), and issues SS_Play. The intercept handler writes one
| console line for every signal of the play and re-arms a full list by
| clearing its ctrl byte and count:
|   PCL i full (signal 0x61 + i):
|     "pcl <i> full: status <PCB status> ctrl <ctrl> sm <sm> ci <ci>
|      cnt <cnt> data <first 3 bytes of each sector held> sum <sum>"
|     (sum: the 32-bit sum of the buffer's big-endian long words)
|   the PCB's signal 0x60 (trigger, end of record, finish):
|     "pcb signal: status <PCB status> rec <record count>"
| Once the PCB status has the finished bit, the main loop writes the status
| line "play ended: ..." with the PCB's status, signal word and record
| count, the file position, and which list the channel 2 entry names next
| with its count; then it sleeps until the run's field limit.
|
| Two signals of one sector step (a full PCL and a trigger, or the last
| sector's end of record and finish) reach the handler one after the
| other: F$RTE does not deliver the second, the main loop's next F$Sleep
| does. So the status line comes after the first signal that shows the
| finished bit and before the finish signal itself; the signals stay
| masked while it is written, so that the handler never shares its line.
    .include "demo.inc"
    .include "cd_play.inc"
    .equ F_SRqMem, 0x28
    .equ F_SigMask, 0x57
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_POS, 5
    .equ SS_PLAY, 0x2D

    .equ AUDIO_CHANNEL, 1
    .equ DATA_CHANNEL, 2
    .equ SIG_PCB, 0x60
    .equ SIG_PCL, 0x61              | PCL i signals 0x61 + i
    .equ PCL_COUNT, 3
    .equ PCL_SECTORS, 2
    .equ PCL_BYTES, PCL_SECTORS*2048

| Static data, after demo.inc's.
    .equ PATH, -0x7D00              | the stream's path
    .equ DONE, -0x7CFC              | set when the play has finished
    .equ PCB, -0x7CC0               | 26 bytes
    .equ PCLS, -0x7C80              | PCL_COUNT x PCL_SIZE bytes
    .equ CIL, -0x7C00               | 32 PCL addresses
    .text
start:
    lea stream_name(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 1
    move.l d0, PATH(a6)
    clr.l DONE(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 2
    move.l #PCL_COUNT*PCL_BYTES, d0
    os9 F_SRqMem
    ok 3

    lea CIL(a6), a0                 | the data CIL: only channel 2
    moveq #31, d1
1:  clr.l (a0)+
    dbra d1, 1b
    lea PCLS(a6), a0                | PCL i: buffer i, next (i + 1) mod 3
    moveq #0, d2
2:  clr.l PCL_CTRL(a0)              | ctrl, byte 1, sm, ci
    move.w d2, d0
    add.w #SIG_PCL, d0
    move.w d0, PCL_SIG(a0)
    lea PCL_SIZE(a0), a1
    cmp.w #PCL_COUNT-1, d2
    bne.s 3f
    lea PCLS(a6), a1
3:  move.l a1, PCL_NXT(a0)
    move.l a2, PCL_BUF(a0)
    move.l #PCL_SECTORS, PCL_SZ(a0)
    clr.l 18(a0)
    clr.w 22(a0)
    clr.l PCL_CNT(a0)
    lea PCL_BYTES(a2), a2
    lea PCL_SIZE(a0), a0
    addq.w #1, d2
    cmp.w #PCL_COUNT, d2
    bne.s 2b
    lea PCLS(a6), a0
    move.l a0, CIL+4*DATA_CHANNEL(a6)

    lea PCB(a6), a0
    clr.w PCB_STATUS(a0)
    move.w #SIG_PCB, PCB_SIG(a0)
    move.l #3, PCB_REC(a0)
    move.l #(1<<AUDIO_CHANNEL)+(1<<DATA_CHANNEL), PCB_CHAN(a0)
    move.w #1<<AUDIO_CHANNEL, PCB_ACHAN(a0)
    clr.l PCB_VIDEO(a0)
    clr.l PCB_AUDIO(a0)
    lea CIL(a6), a1
    move.l a1, PCB_DATA(a0)
    say start_text
    move.l PATH(a6), d0
    move.l #SS_PLAY, d1
    lea PCB(a6), a0
    os9 I_SetStt
    ok 4

| Sleeps until the handler has seen the finish; signals come only at the
| sector steps, so none falls between the test and the sleep.
wait:
    tst.l DONE(a6)
    bne.s ended
    moveq #0, d0
    os9 F_Sleep
    bra.s wait

ended:
    moveq #1, d1                    | masked while the line is written
    os9 F_SigMask
    ok 6
    move.l PATH(a6), d0
    move.l #SS_POS, d1
    os9 I_GetStt
    ok 5
    move.l d2, d6
    lea LINE(a6), a1
    lea ended_text(pc), a0          | "play ended: status "
    bsr.w put_text
    moveq #0, d0
    move.w PCB+PCB_STATUS(a6), d0
    moveq #4, d2
    bsr.w put_hex
    lea sig_text(pc), a0
    bsr.w put_text
    moveq #0, d0
    move.w PCB+PCB_SIG(a6), d0
    bsr.w put_dec
    lea rec_text(pc), a0
    bsr.w put_text
    move.l PCB+PCB_REC(a6), d0
    bsr.w put_dec
    lea pos_text(pc), a0
    bsr.w put_text
    move.l d6, d0
    bsr.w put_dec
    lea next_text(pc), a0           | ", next pcl "
    bsr.w put_text
    move.l CIL+4*DATA_CHANNEL(a6), d0
    move.l d0, a2
    lea PCLS(a6), a0
    sub.l a0, d0
    divu #PCL_SIZE, d0
    and.l #0xFFFF, d0
    bsr.w put_dec
    lea cnt_text(pc), a0
    bsr.w put_text
    move.l PCL_CNT(a2), d0
    bsr.w put_dec
    bsr.w line_end
    move.l #0xFFFF, d1              | unmasked: the finish signal comes now
    os9 F_SigMask
    ok 7
4:  moveq #0, d0
    os9 F_Sleep
    bra.s 4b

| One console line per signal of the play (D1); every register comes back
| with F$RTE.
handler:
    lea LINE(a6), a1
    cmp.w #SIG_PCB, d1
    beq.w pcb_signal
    moveq #0, d7
    move.w d1, d7
    sub.w #SIG_PCL, d7
    bcs.w 9f
    cmp.w #PCL_COUNT, d7
    bcc.w 9f
    lea PCLS(a6), a2
    move.l d7, d0
    mulu #PCL_SIZE, d0
    add.l d0, a2
    lea pcl_text(pc), a0            | "pcl <i> full: status "
    bsr.w put_text
    move.l d7, d0
    bsr.w put_dec
    lea full_text(pc), a0
    bsr.w put_text
    moveq #0, d0
    move.w PCB+PCB_STATUS(a6), d0
    moveq #4, d2
    bsr.w put_hex
    lea ctrl_text(pc), a0
    bsr.w put_text
    moveq #0, d0
    move.b PCL_CTRL(a2), d0
    moveq #2, d2
    bsr.w put_hex
    lea sm_text(pc), a0
    bsr.w put_text
    move.b PCL_SM(a2), d0
    bsr.w put_hex
    lea ci_text(pc), a0
    bsr.w put_text
    move.b PCL_CI(a2), d0
    bsr.w put_hex
    lea cnt_text(pc), a0
    bsr.w put_text
    move.l PCL_CNT(a2), d0
    bsr.w put_dec
    lea data_text(pc), a0
    bsr.w put_text
    move.l PCL_BUF(a2), a3
    move.l PCL_CNT(a2), d4
    moveq #0, d5                    | the first three bytes of each sector
    moveq #6, d2
1:  cmp.l d4, d5
    bcc.s 2f
    move.b #0x20, (a1)+
    move.l (a3,d5.l), d0
    lsr.l #8, d0
    bsr.w put_hex
    add.l #2048, d5
    bra.s 1b
2:  lea sum_text(pc), a0
    bsr.w put_text
    moveq #0, d0
    move.l d4, d5
    lsr.l #2, d5
    subq.w #1, d5
    bmi.s 4f
3:  add.l (a3)+, d0
    dbra d5, 3b
4:  moveq #8, d2
    bsr.w put_hex
    bsr.w line_end
    clr.b PCL_CTRL(a2)              | re-armed
    clr.l PCL_CNT(a2)
9:  os9 F_RTE

pcb_signal:
    lea pcb_text(pc), a0            | "pcb signal: status "
    bsr.w put_text
    moveq #0, d0
    move.w PCB+PCB_STATUS(a6), d0
    moveq #4, d2
    bsr.w put_hex
    lea rec_text(pc), a0
    bsr.w put_text
    move.l PCB+PCB_REC(a6), d0
    bsr.w put_dec
    bsr.w line_end
    btst #0, PCB+PCB_STATUS(a6)     | bit 8 of the word: finished
    beq.s 9b
    move.l #1, DONE(a6)
    bra.s 9b

| The low D2 (1-8) hexadecimal digits of D0, lower case, to (A1)+.
put_hex:
    movem.l d0-d3, -(sp)
    moveq #8, d1                    | the first digit to the top nibble
    sub.l d2, d1
    lsl.l #2, d1
    rol.l d1, d0
    move.l d2, d3
    subq.l #1, d3
1:  rol.l #4, d0
    move.b d0, d1
    and.b #0x0F, d1
    cmp.b #10, d1
    blo.s 2f
    add.b #0x27, d1
2:  add.b #0x30, d1
    move.b d1, (a1)+
    dbra d3, 1b
    movem.l (sp)+, d0-d3
    rts

    demo_routines

stream_name:
    .asciz "stream.rtf"
start_text:
    .asciz "stream.rtf open, playing channels 1 and 2, audio channel 1, rec 3"
ended_text:
    .asciz "play ended: status "
sig_text:
    .asciz " sig "
rec_text:
    .asciz " rec "
pos_text:
    .asciz " pos "
next_text:
    .asciz ", next pcl "
pcl_text:
    .asciz "pcl "
full_text:
    .asciz " full: status "
ctrl_text:
    .asciz " ctrl "
sm_text:
    .asciz " sm "
ci_text:
    .asciz " ci "
cnt_text:
    .asciz " cnt "
data_text:
    .asciz " data"
sum_text:
    .asciz " sum "
pcb_text:
    .asciz "pcb signal: status "
    .even
