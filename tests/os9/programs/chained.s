| The program F$Chain starts: pid 1 again, fresh parameters, no handler,
| no mask, no alarms of the old program.
    .include "os9.inc"
    .text
start:
    eq #1, d0, 1
    eq #3, d5, 2
    cmp.b #0x78, (a5)               | 'x'
    beq.s 1f
    moveq #3, d1
    bra.w fail
1:  moveq #0, d0
    moveq #0x20, d1
    os9 F_Send                      | no handler now: the signal only queues
    ok 4
    moveq #5, d0                    | past the old alarm's time
    os9 F_Sleep
    ok 5
    moveq #1, d0                    | an unmasked queued signal without a handler
    os9 F_Sleep
    ok 6
    program_end
