| A boot module that sets a one-shot alarm in 30 ticks and then loops in a
| JMP (A0) to itself, which no backward branch closes: the alarm must still
| come, and its signal handler ends the program with status 9.
    .include "demo.inc"
    .equ SIG_ALARM, 0x45
    .text
start:
    lea handler(pc), a0
    os9 F_Icpt
    ok 1
    moveq #1, d1                    | one-shot, in ticks
    moveq #SIG_ALARM, d2
    moveq #30, d3
    os9 F_Alarm
    ok 2
    say looping
    lea loop(pc), a0
loop:
    jmp (a0)

| The alarm's signal ends the program; any other signal fails check 3.
handler:
    cmp.w #SIG_ALARM, d1
    beq.s 1f
    move.w #3, d1
    bra.w fail
1:  say ending
    moveq #9, d1
    os9 F_Exit

    demo_routines

looping:
    .asciz "jump loop: looping"
ending:
    .asciz "jump loop: the alarm's signal came"
    .even
