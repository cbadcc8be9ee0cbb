| CD paths shared through I$Dup, and plays that outlive one of the paths,
| as a game may leave them: every state this program passes through must
| capture and load (run-ahead, the state test). The disc holds two plain
| files: REACH_A.DAT (24 sectors of "0123456789abcdef" over and over) and
| REACH_B.DAT (100 bytes of 'B'). Every sector of a plain file is a data
| sector of channel 0, the last one with end of record and end of file, so
| a play that selects channel 0 stores them all into one play control
| list that names itself as the next: the intercept handler re-arms it at
| each of its signals.
|   1. Open A, I$Dup it, close the copy, open B (it must not take A's CD
|      entry), read A, play A to its end.
|   2. Open A, I$Dup it, close the original, play the copy to its end.
|   3. Open A, I$Dup it, play the original, close the copy during the
|      play (it goes on), SS_Abort, play again and close the last path
|      during the play (it stops without a finish), open A again, play it
|      to its end.
| Each step writes a console line; a failed check ends the program with
| its number. Then it sleeps until the run's field limit.
    .include "demo.inc"
    .include "cd_play.inc"
    .equ F_SRqMem, 0x28
    .equ I_Dup, 0x82
    .equ I_Seek, 0x88
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_POS, 5
    .equ SS_PLAY, 0x2D
    .equ SS_ABORT, 0x31

    .equ SIG_PCB, 0x60
    .equ SIG_PCL, 0x61
    .equ PCL_SECTORS, 2
    .equ FILE_BYTES, 24*2048
    .equ WAIT_TICKS, 400            | far beyond a play of 24 sectors

| Static data, after demo.inc's.
    .equ PATH_A, -0x7D00
    .equ PATH_B, -0x7CFC
    .equ PATH_C, -0x7CF8
    .equ FULLS, -0x7CF4             | PCL signals taken
    .equ READ_BUF, -0x7CF0          | 8 bytes
    .equ PCB, -0x7CC0               | 26 bytes
    .equ PCL, -0x7C80               | PCL_SIZE bytes
    .equ CIL, -0x7C00               | 32 PCL addresses
| Sleeps the ticks, then ends the program with status n if the play has
| finished.
    .macro unfinished ticks, n
    moveq #\ticks, d0
    os9 F_Sleep
    btst #0, PCB+PCB_STATUS(a6)
    beq.s .Lunfinished\@
    move.w #\n, d1
    bra.w fail
.Lunfinished\@:
    .endm

    .text
start:
    lea handler(pc), a0
    os9 F_Icpt
    ok 1
    move.l #PCL_SECTORS*2048, d0
    os9 F_SRqMem
    ok 2
    lea CIL(a6), a0
    moveq #31, d1
1:  clr.l (a0)+
    dbra d1, 1b
    lea PCL(a6), a0                 | one list, its own next
    clr.l PCL_CTRL(a0)
    move.w #SIG_PCL, PCL_SIG(a0)
    move.l a0, PCL_NXT(a0)
    move.l a2, PCL_BUF(a0)
    move.l #PCL_SECTORS, PCL_SZ(a0)
    clr.l 18(a0)
    clr.w 22(a0)
    clr.l PCL_CNT(a0)
    move.l a0, CIL(a6)

| 1. The copy closed, the original played.
    bsr.w open_a
    move.l d0, PATH_A(a6)
    bsr.w dup
    ok 10
    move.l d0, PATH_B(a6)
    bsr.w close
    ok 11
    lea name_b(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 12
    move.l d0, PATH_C(a6)
    move.l PATH_A(a6), d0           | still A's first bytes
    bsr.w read_check
    move.l PATH_C(a6), d0
    bsr.w close
    ok 13
    move.l PATH_A(a6), d0
    bsr.w play_to_end
    ok 14
    say step1_text

| 2. The original closed, the copy played.
    bsr.w open_a
    move.l d0, PATH_A(a6)
    bsr.w dup
    ok 20
    move.l d0, PATH_B(a6)
    move.l PATH_A(a6), d0
    bsr.w close
    ok 21
    move.l PATH_B(a6), d0
    bsr.w read_check
    move.l PATH_B(a6), d0
    moveq #0, d1
    os9 I_Seek
    ok 22
    move.l PATH_B(a6), d0
    bsr.w play_to_end
    ok 23
    say step2_text

| 3. Abort, close during the play, open again.
    bsr.w open_a
    move.l d0, PATH_A(a6)
    bsr.w dup
    ok 30
    move.l d0, PATH_B(a6)
    move.l PATH_A(a6), d0
    bsr.w play
    moveq #8, d0
    os9 F_Sleep
    move.l PATH_B(a6), d0           | the copy goes; the play does not
    bsr.w close
    ok 31
    unfinished 8, 32
    move.l PATH_A(a6), d0
    move.l #SS_POS, d1
    os9 I_GetStt
    ok 33
    tst.l d2                        | the play has read on
    bne.s 2f
    move.w #34, d1
    bra.w fail
2:  move.l PATH_A(a6), d0
    move.l #SS_ABORT, d1
    os9 I_SetStt
    ok 35
    unfinished 8, 36                | an abort does not finish
    say abort_text
    move.l PATH_A(a6), d0
    moveq #0, d1
    os9 I_Seek
    ok 37
    move.l PATH_A(a6), d0
    bsr.w play
    moveq #8, d0
    os9 F_Sleep
    move.l PATH_A(a6), d0           | the last path: the play stops
    bsr.w close
    ok 38
    unfinished 20, 39
    say closed_text
    bsr.w open_a
    move.l d0, PATH_A(a6)
    bsr.w read_check
    move.l PATH_A(a6), d0
    moveq #0, d1
    os9 I_Seek
    ok 40
    move.l PATH_A(a6), d0
    bsr.w play_to_end
    ok 41
    say step3_text

9:  moveq #0, d0
    os9 F_Sleep
    bra.s 9b

| D0 = a new path on A; fails with 3.
open_a:
    lea name_a(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 3
    rts

| I$Dup of PATH_A.
dup:
    move.l PATH_A(a6), d0
    os9 I_Dup
    rts

| I$Close of D0 (PATH_B when called as close after dup: D0 holds it).
close:
    os9 I_Close
    rts

| Reads 8 bytes from path D0, which must be "01234567"; fails with 4 or 5.
read_check:
    lea READ_BUF(a6), a0
    moveq #8, d1
    os9 I_Read
    ok 4
    move.l READ_BUF(a6), d0
    eq #0x30313233, d0, 5
    move.l READ_BUF+4(a6), d0
    eq #0x34353637, d0, 5
    rts

| SS_Play on path D0 from its position, with the list re-armed; fails with 6.
play:
    lea PCL(a6), a0
    clr.b PCL_CTRL(a0)
    clr.l PCL_CNT(a0)
    move.l a0, CIL(a6)
    clr.l FULLS(a6)
    lea PCB(a6), a0
    clr.w PCB_STATUS(a0)
    move.w #SIG_PCB, PCB_SIG(a0)
    move.l #100, PCB_REC(a0)
    move.l #1, PCB_CHAN(a0)         | channel 0
    clr.w PCB_ACHAN(a0)
    clr.l PCB_VIDEO(a0)
    clr.l PCB_AUDIO(a0)
    lea CIL(a6), a1
    move.l a1, PCB_DATA(a0)
    move.l #SS_PLAY, d1
    os9 I_SetStt
    ok 6
    rts

| Plays path D0 from its position to the end of the file (play,
| wait_finished and check_end), then closes it: the caller checks the
| close's carry.
play_to_end:
    move.l d0, -(sp)
    bsr.w play
    bsr.w wait_finished
    move.l (sp), d0
    bsr.w check_end
    move.l (sp)+, d0
    bra.w close

| Sleeps a tick at a time until the PCB has the finished bit; fails with 7
| when it does not come, or with 8 when it comes with the error bit.
wait_finished:
    move.l #WAIT_TICKS, d7
1:  btst #0, PCB+PCB_STATUS(a6)    | bit 8 of the word: finished
    bne.s 2f
    moveq #1, d0
    os9 F_Sleep
    subq.l #1, d7
    bne.s 1b
    move.w #7, d1
    bra.w fail
2:  btst #7, PCB+PCB_STATUS(a6)    | bit 15 of the word: an error
    beq.s 3f
    move.w #8, d1
    bra.w fail
3:  rts

| After a whole play on path D0: its position is at the end of the file and
| the list was full 12 times (24 sectors, two each); fails with 9.
check_end:
    move.l d0, -(sp)
    moveq #2, d0                    | the play's last signals are taken
    os9 F_Sleep
    move.l (sp)+, d0
    move.l #SS_POS, d1
    os9 I_GetStt
    ok 9
    eq #FILE_BYTES, d2, 9
    move.l FULLS(a6), d0
    eq #FILE_BYTES/(PCL_SECTORS*2048), d0, 9
    rts

| A full list is re-armed and counted; the PCB's signals need nothing.
handler:
    cmp.w #SIG_PCL, d1
    bne.s 1f
    lea PCL(a6), a0
    clr.b PCL_CTRL(a0)
    clr.l PCL_CNT(a0)
    addq.l #1, FULLS(a6)
1:  os9 F_RTE

    demo_routines

name_a:
    .asciz "reach_a.dat"
name_b:
    .asciz "reach_b.dat"
step1_text:
    .asciz "copy closed, original played to its end"
step2_text:
    .asciz "original closed, copy played to its end"
abort_text:
    .asciz "copy closed during the play, play aborted"
closed_text:
    .asciz "last path closed during the play, play stopped"
step3_text:
    .asciz "opened again, played to its end"
    .even
