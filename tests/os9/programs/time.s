| F$Time, F$SetSys and F$Sleep without a handler: the date of a headless
| run (TZ=UTC), ticks from the emulated clock, and waking after the ticks.
    .include "os9.inc"
    .text
start:
    os9 F_Time
    ok 1
    eq #0x07CC0101, d1, 2           | 1996-01-01
    eq #0, d0, 3                    | 00:00:00
    move.l d2, d4
    clr.w d4
    eq #0x00640000, d4, 4           | 100 ticks per second
    move.l d3, d6

    moveq #0x0E, d0
    move.l #0x80000004, d1
    os9 F_SetSys
    ok 5
    eq #100, d2, 6
    moveq #0x10, d0
    move.l #0x80000004, d1
    os9 F_SetSys
    ok 7
    eq d6, d2, 8                    | the tick count, as F$Time gave it
    moveq #0x0E, d0
    moveq #4, d1
    move.l #0x1234, d2
    os9 F_SetSys                    | writes are ignored
    ok 9
    eq #0x1234, d2, 10

    moveq #25, d0
    os9 F_Sleep
    ok 11
    eq #0, d0, 12
    os9 F_Time
    sub.l d6, d3
    moveq #25, d2
    le d3, d2, 13                   | at least 25 ticks later
    moveq #27, d2
    le d2, d3, 14                   | and at most one CD sector late
    program_end
