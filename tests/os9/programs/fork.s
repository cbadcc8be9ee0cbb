| F$Fork of a child from the disc and F$Wait for its exit status; the child
| runs inside the wait, and its alarm ends with it. Also F$ID, F$SPrior and
| the fork and wait errors.
    .include "os9.inc"
    .equ TICKS, -0x8000
    .text
start:
    os9 F_ID
    ok 1
    eq #1, d0, 2
    eq #0, d1, 3
    os9 F_SPrior
    ok 4

    os9 F_Wait                      | no child yet
    err E_NoChld, 5
    lea nosuch(pc), a0
    os9 F_Fork
    err E_MNF, 6

    os9 F_Time
    move.l d3, TICKS(a6)
    lea child(pc), a0
    lea params(pc), a1
    moveq #3, d2                    | parameter size
    move.l #0x100, d1               | extra memory
    move.l #0x10003, d3             | paths: only the low word counts
    os9 F_Fork
    ok 7
    eq #2, d0, 8
    move.l d0, d4
    lea child_end(pc), a1
    eq a1, a0, 9                    | A0 past the name

    lea child(pc), a0
    os9 F_Fork                      | one forked child at a time
    err E_PrcFul, 10

    move.l #0xCAFE, d5
    os9 F_Wait
    ok 11
    eq d4, d0, 12
    eq #0x1234, d1, 13
    eq #0xCAFE, d5, 14              | the parent's registers came back
    os9 F_Time
    sub.l TICKS(a6), d3
    moveq #2, d2
    le d3, d2, 15                   | the child slept 2 ticks inside the wait

    os9 F_Wait
    err E_NoChld, 16

    moveq #15, d5                   | the child's alarm went with it: 16 free slots
1:  moveq #1, d1
    moveq #0x46, d2
    moveq #100, d3
    os9 F_Alarm
    ok 17
    dbra d5, 1b
    moveq #1, d1
    os9 F_Alarm
    err E_MemFul, 18
    moveq #0, d0                    | all deleted again
    moveq #0, d1
    os9 F_Alarm
    ok 19
    program_end

nosuch:
    .asciz "os9_nosuch"
child:
    .ascii "os9_child"
child_end:
    .asciz " and more"
params:
    .ascii "abc"
    .even
