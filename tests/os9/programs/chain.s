| F$Chain: the new program runs under the same pid with its own
| parameters; the old intercept handler and alarms are gone.
    .include "os9.inc"
    .text
start:
    lea nosuch(pc), a0
    os9 F_Chain
    err E_MNF, 1
    lea handler(pc), a0
    os9 F_Icpt
    ok 2
    moveq #1, d1                    | an alarm that must not survive the chain
    moveq #9, d2
    moveq #1, d3
    os9 F_Alarm
    ok 3
    moveq #1, d1                    | mask signals until the chain
    os9 F_SigMask
    lea target(pc), a0
    lea params(pc), a1
    moveq #3, d2
    moveq #0, d1
    moveq #3, d3
    os9 F_Chain
    move.w #4, d1                   | F$Chain does not come back
    bra.w fail

| Reached only if a signal found this program's handler after the chain.
handler:
    move.w #99, d1
    os9 F_Exit
    program_end

nosuch:
    .asciz "os9_nosuch"
target:
    .asciz "os9_chained"
params:
    .ascii "xyz"
    .even
