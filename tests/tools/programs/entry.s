| Exit statuses that tell where the program was started and where its stack
| was: entered at the image's start it exits with A7 / 0x10000; entered at
| offset 0x20 it exits with 100 + its own address / 0x10000.

        .equ    F_EXIT, 6

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        .text
start:  move.l  a7,d1
        swap    d1
        os9     F_EXIT

        .org    0x20
second: lea     second(pc),a0
        move.l  a0,d1
        swap    d1
        add.w   #100,d1
        os9     F_EXIT
