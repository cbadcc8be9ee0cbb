| A boot module that ends through F$Exit with status 0x0100, which an 8-bit
| exit code cannot hold: the Linux program must not end with 0 (success).
    .include "demo.inc"
    .text
start:
    say ending
    move.l #0x00000100, d1
    os9 F_Exit
    demo_routines
ending:
    .asciz "status test: F$Exit with 0x0100"
    .even
