| A self-checking mix of everyday 68000 work: loops, recursive calls,
| arithmetic, memory copies, shifts, bit operations, condition codes, a jump
| table, stack frames and system calls. Each check that fails ends the
| program with its own exit status (listed at each check); when all pass it
| writes one line and exits with status 0.

        .equ    F_EXIT, 6
        .equ    I_WRITLN, 0x8C
        .equ    E_UNKSVC, 208

        .equ    BUF_A, 0x30000          | scratch buffers beyond the image
        .equ    BUF_B, 0x30400
        .equ    BUF_C, 0x30800

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        | Goes on when Z is set; otherwise exits with the status.
        .macro  check status
        beq     9f
        moveq   #\status,d7
        bra     fail
9:
        .endm

        .text
start:
| 1: sum 1..100 with a DBRA loop
        moveq   #0,d0
        moveq   #99,d1
        moveq   #1,d2
1:      add.w   d2,d0
        addq.w  #1,d2
        dbra    d1,1b
        cmp.w   #5050,d0
        check   1

| 2: fib(20) by recursive subroutine calls
        moveq   #20,d0
        bsr     fib
        cmp.l   #6765,d0
        check   2

| 3-6: multiply and divide
        move.w  #1234,d0
        mulu.w  #5678,d0
        cmp.l   #7006652,d0
        check   3
        move.l  #100000,d0
        divu.w  #7,d0                   | quotient 14285, remainder 5
        cmp.l   #0x000537CD,d0
        check   4
        moveq   #-3,d0
        muls.w  #1000,d0
        cmp.l   #-3000,d0
        check   5
        moveq   #-7,d0
        divs.w  #2,d0                   | quotient -3, remainder -1
        cmp.l   #0xFFFFFFFD,d0
        check   6

| 7: fill a buffer, copy it long by long, compare it byte by byte
        lea     BUF_A,a0
        moveq   #0,d0
        move.w  #99,d1
1:      move.b  d0,(a0)+
        addq.b  #3,d0
        dbra    d1,1b
        lea     BUF_A,a0
        lea     BUF_B,a1
        moveq   #24,d1
1:      move.l  (a0)+,(a1)+
        dbra    d1,1b
        lea     BUF_A,a0
        lea     BUF_B,a1
        moveq   #99,d1
1:      cmpm.b  (a0)+,(a1)+
        dbne    d1,1b
        check   7

| 8: copy it backwards word by word, then add it up through an index
        lea     BUF_B+100,a0
        lea     BUF_C+100,a1
        moveq   #49,d1
1:      move.w  -(a0),-(a1)
        dbra    d1,1b
        lea     BUF_C,a0
        moveq   #0,d0
        moveq   #0,d2
        moveq   #99,d1
1:      move.b  0(a0,d1.w),d2
        add.l   d2,d0
        dbra    d1,1b
        cmp.l   #11266,d0               | sum of (3i mod 256) for i < 100
        check   8

| 9-13: shifts and rotates
        move.l  #0x12345678,d0
        lsl.l   #4,d0
        cmp.l   #0x23456780,d0
        check   9
        move.l  #0x00008000,d0
        asr.w   #2,d0
        cmp.l   #0x0000E000,d0
        check   10
        move.l  #0x12345678,d0
        ror.l   #8,d0
        cmp.l   #0x78123456,d0
        check   11
        move.l  #0xAAAA1234,d0
        rol.w   #4,d0
        cmp.l   #0xAAAA2341,d0
        check   12
        move.l  #0xF0000000,d0
        moveq   #12,d1
        lsr.l   d1,d0
        cmp.l   #0x000F0000,d0
        check   13

| 14: count the bits of a long through the X flag
        move.l  #0xDEADBEEF,d0
        moveq   #0,d2
        moveq   #0,d3
        moveq   #31,d1
1:      lsr.l   #1,d0
        addx.l  d3,d2
        dbra    d1,1b
        cmp.l   #24,d2
        check   14

| 15: single bits
        moveq   #0x0F,d0
        bset    #7,d0
        bclr    #0,d0
        bchg    #1,d0
        btst    #2,d0
        bne     1f
        moveq   #15,d7
        bra     fail
1:      cmp.l   #0x8C,d0
        check   15

| 16: swap and sign extension
        move.l  #0x1234ABCD,d0
        swap    d0
        cmp.l   #0xABCD1234,d0
        check   16
        move.l  #0x000000F0,d0
        ext.w   d0
        ext.l   d0
        cmp.l   #0xFFFFFFF0,d0
        check   16

| 17: logic
        move.l  #0xF0F0F0F0,d0
        and.l   #0x0FF00FF0,d0
        or.l    #0x0000000F,d0
        eor.l   #0xFFFFFFFF,d0
        not.l   d0
        cmp.l   #0x00F000FF,d0
        check   17

| 18-19: 64-bit add and subtract through X
        moveq   #1,d0
        moveq   #-1,d1                  | d0:d1 = 0x1FFFFFFFF
        moveq   #0,d2
        moveq   #1,d3                   | d2:d3 = 1
        add.l   d3,d1
        addx.l  d2,d0
        cmp.l   #2,d0
        check   18
        tst.l   d1
        check   18
        sub.l   d3,d1
        subx.l  d2,d0
        cmp.l   #1,d0
        check   19
        cmp.l   #-1,d1
        check   19

| 20: decimal add
        move.w  #0,ccr
        moveq   #0x45,d0
        moveq   #0x38,d1
        abcd    d1,d0
        cmp.b   #0x83,d0
        check   20

| 21: string length
        lea     text(pc),a0
        move.l  a0,a1
1:      tst.b   (a1)+
        bne     1b
        sub.l   a0,a1
        subq.l  #1,a1
        cmpa.w  #19,a1
        check   21

| 22: signed and unsigned comparisons
        moveq   #-1,d0
        moveq   #1,d1
        cmp.l   d1,d0
        blt     1f
        moveq   #22,d7
        bra     fail
1:      cmp.l   d1,d0
        bhi     1f
        moveq   #22,d7
        bra     fail
1:

| 23: Scc
        moveq   #0,d2
        moveq   #0,d3
        cmp.l   d0,d0
        seq     d2
        sne     d3
        cmp.l   #0xFF,d2
        check   23
        tst.l   d3
        check   23

| 24: a jump table of handlers
        moveq   #0,d5
        moveq   #3,d6
1:      move.w  d6,d0
        bsr     dispatch
        dbra    d6,1b
        cmp.l   #1111,d5
        check   24

| 25: a stack frame with locals; saved registers come back unchanged
        move.l  #0x22222222,d2
        move.l  #0x33333333,d3
        move.l  #0x44444444,d4
        move.l  #0x000A2A2A,a2
        move.l  a7,a3
        move.l  #1000,-(a7)
        move.l  #234,-(a7)
        bsr     add_args
        addq.l  #8,a7
        cmp.l   #1234,d0
        check   25
        cmp.l   #0x22222222,d2
        check   25
        cmp.l   #0x33333333,d3
        check   25
        cmp.l   #0x44444444,d4
        check   25
        cmpa.l  #0x000A2A2A,a2
        check   25
        cmpa.l  a3,a7
        check   25

| 26: bubble sort of 16 words, then check the order
        lea     unsorted(pc),a0
        lea     BUF_A,a1
        moveq   #15,d1
1:      move.w  (a0)+,(a1)+
        dbra    d1,1b
        moveq   #14,d2                  | passes
2:      lea     BUF_A,a0
        moveq   #14,d1
1:      move.w  (a0),d0
        cmp.w   2(a0),d0
        ble     3f
        move.w  2(a0),(a0)
        move.w  d0,2(a0)
3:      addq.l  #2,a0
        dbra    d1,1b
        dbra    d2,2b
        lea     BUF_A,a0
        moveq   #14,d1
1:      move.w  (a0)+,d0
        cmp.w   (a0),d0
        bgt     4f
        dbra    d1,1b
        move.w  BUF_A,d0
        cmp.w   #-500,d0
        check   26
        move.w  BUF_A+30,d0
        cmp.w   #30000,d0
        check   26
        bra     5f
4:      moveq   #26,d7
        bra     fail
5:

| 27: an unknown system call fails with E$UnkSvc and the carry set
        move.l  #0x12340000,d1
        os9     0x50
        bcs     1f
        moveq   #27,d7
        bra     fail
1:      cmp.l   #0x12340000+E_UNKSVC,d1
        check   27

| 28: the closing line; I$WritLn answers the bytes written
        lea     passed(pc),a0
        moveq   #100,d1
        moveq   #1,d0
        os9     I_WRITLN
        cmp.l   #passed_end-passed,d1
        check   28
        moveq   #0,d1
        os9     F_EXIT

fail:   lea     failed(pc),a0
        moveq   #failed_end-failed,d1
        moveq   #1,d0
        os9     I_WRITLN
        move.l  d7,d1
        os9     F_EXIT

| fib(d0) -> d0, recursively
fib:    cmp.l   #2,d0
        blt     1f
        movem.l d1-d2,-(a7)
        move.l  d0,d1
        subq.l  #1,d0
        bsr     fib
        move.l  d0,d2
        move.l  d1,d0
        subq.l  #2,d0
        bsr     fib
        add.l   d2,d0
        movem.l (a7)+,d1-d2
1:      rts

| Calls handler d0 (0-3) of the table; handler n adds 10^n to d5.
dispatch:
        add.w   d0,d0
        move.w  jt(pc,d0.w),d0
        jmp     jt(pc,d0.w)
jt:     .word   h0-jt, h1-jt, h2-jt, h3-jt
h0:     addq.l  #1,d5
        rts
h1:     moveq   #10,d0
        add.l   d0,d5
        rts
h2:     moveq   #100,d0
        add.l   d0,d5
        rts
h3:     add.l   #1000,d5
        rts

| add_args(a, b) on the stack -> d0 = a + b, through a frame with two
| locals; clobbers and restores d2-d4/a2.
add_args:
        link    a6,#-8
        movem.l d2-d4/a2,-(a7)
        move.l  8(a6),-4(a6)
        move.l  12(a6),-8(a6)
        moveq   #-1,d2
        moveq   #-1,d3
        moveq   #-1,d4
        sub.l   a2,a2
        move.l  -4(a6),d0
        add.l   -8(a6),d0
        movem.l (a7)+,d2-d4/a2
        unlk    a6
        rts

text:   .asciz  "the quick brown fox"
        .even
unsorted:
        .word   300, -500, 7, 30000, 42, 0, -1, 999
        .word   12, 8, 8, 1000, -20, 5, 256, 77
passed: .ascii  "mix: all checks passed\r"
passed_end:
failed: .ascii  "mix: a check failed\r"
failed_end:
