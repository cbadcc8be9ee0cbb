| cdi_grundholt, the demo's game: chained to by cdi_loader at 0x104000, so
| it runs as process 1 with the run count as its parameter. Waits for a
| one-shot alarm of a quarter second and ends the program with status 0.
    .include "demo.inc"
    .equ SIG_TIMER, 0x90
    .text
start:
    move.l d0, d7                   | the pid
    move.l d5, d4                   | the parameter size
    eq #1, d7, 10
    eq #4, d4, 11
    move.l (a5), d6                 | the run count
    lea LINE(a6), a1
    lea runs_text(pc), a0
    bsr.w put_text
    move.l d6, d0
    bsr.w put_dec
    bsr.w line_end

    clr.l SIGNALS(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 12
    moveq #1, d1                    | one-shot
    move.l #SIG_TIMER, d2
    move.l #0x80000040, d3          | 64/256 s
    os9 F_Alarm
    ok 13
wait_timer:
    moveq #0, d0
    os9 F_Sleep
    tst.l SIGNALS(a6)
    beq.s wait_timer
    eq #SIG_TIMER, LAST_SIGNAL(a6), 14
    say timer_text
    say over_text
    moveq #0, d1
    os9 F_Exit

handler:
    addq.l #1, SIGNALS(a6)
    move.l d1, LAST_SIGNAL(a6)
    os9 F_RTE

    demo_routines

runs_text:
    .asciz "demo: cdi_grundholt runs as process 1, run "
timer_text:
    .asciz "demo: timer signal after a quarter second"
over_text:
    .asciz "demo: game over"
    .even
