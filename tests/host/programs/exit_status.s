| A boot module that ends at once through F$Exit with 0x00010003 in D1:
| only the low word, 3, is the program's exit status.
    .include "demo.inc"
    .text
start:
    say ending
    move.l #0x00010003, d1
    os9 F_Exit

    demo_routines

ending:
    .asciz "status test: F$Exit with 0x00010003"
    .even
