| The forked child of the on-screen message disc: sleeps 330 ticks of
| 40,000 instructions, 13,200,000 instructions or 198 fields of 66,666,
| then ends with status 0. No signal comes to it, so one F$Sleep is the
| whole wait.
    .equ F_Exit, 0x06
    .equ F_Sleep, 0x0A
    .equ TICKS, 330
    .text
start:
    move.l #TICKS, d0
    trap #0
    .word F_Sleep
    moveq #0, d1
    bcc.s 1f
    moveq #1, d1                    | F$Sleep failed
1:  trap #0
    .word F_Exit
