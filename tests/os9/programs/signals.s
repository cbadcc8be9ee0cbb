| Signals and alarms reaching the intercept handler: F$Icpt, F$Send with
| immediate delivery, F$SigMask holding a signal back, one-shot and cyclic
| alarms in ticks and in 1/256 s, deleting alarms, F$Sleep and F$RTE.
    .include "os9.inc"
    .equ COUNT, -0x8000             | signals the handler took
    .equ SIGNAL, -0x8000 + 4        | the last one
    .equ TICKS, -0x8000 + 8         | the tick count when it came
    .equ START, -0x8000 + 12
    .text
start:
    clr.l COUNT(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 1

    moveq #0, d0                    | to itself, delivered at once
    move.l #0x41, d1
    move.l #0x7777, d5
    os9 F_Send
    ok 2
    eq #1, COUNT(a6), 3
    eq #0x41, SIGNAL(a6), 4
    eq #0x7777, d5, 5               | F$RTE brought every register back
    moveq #99, d0
    moveq #1, d1
    os9 F_Send
    err E_IPrcID, 6

    moveq #1, d1
    os9 F_SigMask                   | masked: the signal waits
    ok 7
    moveq #0, d0
    moveq #0x42, d1
    os9 F_Send
    ok 8
    eq #1, COUNT(a6), 9
    move.l #0xFFFF, d1
    os9 F_SigMask                   | unmasked: delivered on the way out
    ok 10
    eq #2, COUNT(a6), 11
    eq #0x42, SIGNAL(a6), 12

    bsr.w now
    moveq #1, d1                    | one-shot alarm in 10 ticks
    moveq #0x43, d2
    moveq #10, d3
    os9 F_Alarm
    ok 13
    moveq #0, d0
    os9 F_Sleep                     | until a signal comes
    ok 14
    eq #3, COUNT(a6), 15
    eq #0x43, SIGNAL(a6), 16
    moveq #10, d0
    bsr.w elapsed_is
    bne.w fail_17

    bsr.w now
    moveq #2, d1                    | cyclic alarm every 5 ticks
    moveq #0x44, d2
    moveq #5, d3
    os9 F_Alarm
    ok 18
    move.l d0, d7
wait_three:
    moveq #0, d0
    os9 F_Sleep
    cmp.l #6, COUNT(a6)
    bne.s wait_three
    moveq #15, d0
    bsr.w elapsed_is
    bne.w fail_19
    move.l d7, d0
    moveq #0, d1                    | delete it by its id
    os9 F_Alarm
    ok 20
    moveq #20, d0                   | no signal comes any more
    os9 F_Sleep
    eq #6, COUNT(a6), 21

    bsr.w now
    moveq #1, d1                    | 128/256 s = 50 ticks
    moveq #0x45, d2
    move.l #0x80000080, d3
    os9 F_Alarm
    ok 22
    moveq #0, d0
    os9 F_Sleep
    eq #0x45, SIGNAL(a6), 23
    moveq #50, d0
    bsr.w elapsed_is
    bne.w fail_24

    moveq #1, d1                    | two alarms, all deleted by id 0
    moveq #0x46, d2
    moveq #3, d3
    os9 F_Alarm
    moveq #2, d1
    os9 F_Alarm
    moveq #0, d0
    moveq #0, d1
    os9 F_Alarm
    ok 25
    moveq #10, d0
    os9 F_Sleep
    eq #7, COUNT(a6), 26

    moveq #1, d1                    | F$Sleep with a queued signal: at once
    os9 F_SigMask
    moveq #0, d0
    moveq #0x47, d1
    os9 F_Send
    moveq #0, d1
    move.l #1000, d0
    os9 F_Sleep
    ok 27
    eq #0, d0, 28
    eq #8, COUNT(a6), 29
    program_end

fail_17: move.w #17, d1
    bra.w fail
fail_19: move.w #19, d1
    bra.w fail
fail_24: move.w #24, d1
    bra.w fail

| The handler: counts, keeps the signal and the tick count, returns.
handler:
    addq.l #1, COUNT(a6)
    move.l d1, SIGNAL(a6)
    os9 F_Time
    move.l d3, TICKS(a6)
    os9 F_RTE

| Keeps the present tick count in START.
now:
    os9 F_Time
    move.l d3, START(a6)
    rts

| Z set when the handler's tick count lies D0 or D0 + 1 ticks after START
| (an alarm is due within its tick).
elapsed_is:
    move.l TICKS(a6), d1
    sub.l START(a6), d1
    sub.l d0, d1
    beq.s 1f
    subq.l #1, d1
1:  rts
