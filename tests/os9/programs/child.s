| The forked child: checks its start registers and parameters, writes to
| the console, sleeps, sets a cyclic alarm, and exits with 0x1234 (or the
| failed check's number).
    .include "os9.inc"
    .text
start:
    eq #2, d0, 1                    | pid
    eq #3, d3, 2                    | paths
    eq #3, d5, 3                    | parameter size
    cmp.b #0x61, (a5)      | 'a'
    bne.s bad
    cmp.b #0x63, 2(a5)     | 'c'
    bne.s bad
    lea line(pc), a0
    moveq #1, d0
    moveq #100, d1
    os9 I_WritLn
    ok 5
    moveq #2, d0
    os9 F_Sleep
    ok 6
    os9 F_Wait                      | a running child has no child to wait for
    err E_NoChld, 7
    moveq #2, d1                    | a cyclic alarm of one tick, which goes with
    moveq #0x45, d2                 | the child when it exits
    moveq #1, d3
    os9 F_Alarm
    ok 8
    move.w #0x1234, d1
    os9 F_Exit
bad:
    moveq #4, d1
fail:
    os9 F_Exit

line:
    .ascii "child running\r"
    .even
