| Leaves known values in every register and the condition codes, then exits
| with status 0 after exactly 29 instructions (the DBRA loop runs ten times).

        .equ    F_EXIT, 6

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        .text
start:  moveq   #9,d0
1:      dbra    d0,1b                   | D0 ends as 0000ffff
        move.l  #0x11110000,d1          | exit status 0
        move.l  #0x22222222,d2
        move.l  #0x33333333,d3
        move.l  #0x44444444,d4
        move.l  #0x55555555,d5
        move.l  #0x66666666,d6
        move.l  #0x77777777,d7
        lea     0xA0A0A0,a0
        lea     0xA1A1A1,a1
        lea     0xA2A2A2,a2
        lea     0xA3A3A3,a3
        lea     0xA4A4A4,a4
        lea     0xA5A5A5,a5
        lea     0xA6A6A6,a6
        bsr     sub
        move.w  #0x15,ccr               | X, Z and C
        os9     F_EXIT
sub:    rts
