| A boot module that ends in a loop closed only by JMP (A0): no backward
| branch ever reaches the deadline, yet the fields must go on, so that the
| run ends at its --frames limit.
    .include "demo.inc"
    .text
start:
    say looping
    lea loop(pc), a0
loop:
    jmp (a0)

    demo_routines

looping:
    .asciz "jump loop: looping"
    .even
