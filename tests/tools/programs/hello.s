| Console output through I$Write and I$WritLn: a write takes exactly D1
| bytes, carriage returns included; a line write stops after its carriage
| return; both answer the bytes written in D1, and a console write takes at
| most 511 bytes. Exit status: the number of the check that failed, else 0.

        .equ    F_EXIT, 6
        .equ    I_WRITE, 0x8A
        .equ    I_WRITLN, 0x8C
        .equ    BUF, 0x30000

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        .macro  expect_d1 count, status
        cmp.l   #\count,d1
        beq     9f
        moveq   #\status,d1
        os9     F_EXIT
9:
        .endm

        .text
start:  moveq   #1,d0                   | standard output
        lea     part(pc),a0
        moveq   #part_end-part,d1
        os9     I_WRITE
        expect_d1 10, 1

        lea     line(pc),a0
        move.l  #1000,d1                | stops after the carriage return
        os9     I_WRITLN
        expect_d1 12, 2

        lea     tail(pc),a0
        moveq   #7,d1                   | goes on past carriage returns
        os9     I_WRITE
        expect_d1 7, 3

        moveq   #0,d1
        os9     I_WRITLN
        expect_d1 0, 4

        | 600 bytes: 510 dots, an E, then more dots and the line end; only
        | the first 511 are taken
        lea     BUF,a0
        move.w  #599,d1
1:      move.b  #'.',(a0)+
        dbra    d1,1b
        move.b  #'E',BUF+510
        move.b  #13,BUF+599
        lea     BUF,a0
        move.l  #600,d1
        os9     I_WRITE
        expect_d1 511, 5

        lea     cr(pc),a0
        moveq   #1,d1
        os9     I_WRITLN
        expect_d1 1, 6
        moveq   #0,d1
        os9     F_EXIT

part:   .ascii  "part one, "
part_end:
line:   .ascii  "then a line\rNOT SHOWN\r"
tail:   .ascii  "tail\r\rx"
cr:     .ascii  "\r"
