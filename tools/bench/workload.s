| The bench's fixed 68000 workload: the kinds of work the game's own code
| does, in eleven kernels (fill, copy, byte coding, sums, bit counts, calls
| through a stack frame, multiplies, divides, a sort, a bit-stream reader,
| moving objects). Each kernel checks its result, from two different code
| paths where it can and against a constant worked out beforehand; a wrong
| result ends the run with the kernel's number as the exit status.
|
| D0 on entry: the number of rounds (0 counts as 1). Exit status 0 when
| every round passed.

        .equ    F_EXIT, 6

        .equ    SRC, 0x40000            | 1 KiB of generated data
        .equ    DST, 0x40400
        .equ    TMP, 0x40800
        .equ    DST2, 0x40C00
        .equ    POPTAB, 0x41000         | 256 bit counts
        .equ    SORTBUF, 0x41100        | 64 words
        .equ    OBJS, 0x41200           | 32 objects of x, y, dx, dy words

        .equ    LFSR_SEED, 0x12345678
        .equ    LFSR_TAPS, 0x80200003

        | results worked out beforehand for the data above
        .equ    EXPECT_FILL, 0x2bd14f23
        .equ    EXPECT_SUM, 0x00ffeb06
        .equ    EXPECT_BITS, 0x000003fa
        .equ    EXPECT_CLAMP, 0xffffe908
        .equ    EXPECT_SQUARES, 0x0054d580
        .equ    EXPECT_PRODUCTS, 0x000153c0
        .equ    EXPECT_QUOTIENTS, 0x00010c62
        .equ    EXPECT_REMAINDERS, 0x0000043d
        .equ    EXPECT_SMALLEST, 0xffff80d0
        .equ    EXPECT_FIELDS, 0x0000180a
        .equ    EXPECT_POSITIONS, 0x00001560

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        .text
start:  tst.l   d0
        bne.s   1f
        moveq   #1,d0
1:      move.l  d0,d7
round:  bsr     k_fill
        bsr     k_copy
        bsr     k_code
        bsr     k_sum
        bsr     k_bits
        bsr     k_clamp
        bsr     k_mul
        bsr     k_div
        bsr     k_sort
        bsr     k_fields
        bsr     k_move
        subq.l  #1,d7
        bne     round
        moveq   #0,d1
        os9     F_EXIT

fail:   moveq   #0,d1
        move.w  d6,d1
        os9     F_EXIT

| 1: 256 longs of a Galois LFSR into SRC
k_fill: moveq   #1,d6
        lea     SRC,a0
        move.l  #LFSR_SEED,d0
        move.l  #LFSR_TAPS,d2
        move.w  #255,d1
1:      lsr.l   #1,d0
        bcc.s   2f
        eor.l   d2,d0
2:      move.l  d0,(a0)+
        dbra    d1,1b
        cmp.l   #EXPECT_FILL,d0
        bne     fail
        rts

| 2: copy SRC to DST, half long by long, half through MOVEM; compare
k_copy: moveq   #2,d6
        lea     SRC,a0
        lea     DST,a1
        moveq   #31,d1
1:      move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        dbra    d1,1b
        moveq   #15,d1
1:      movem.l (a0)+,d0/d2-d5/a2-a4
        movem.l d0/d2-d5/a2-a4,(a1)
        lea     32(a1),a1
        dbra    d1,1b
        lea     SRC,a0
        lea     DST,a1
        move.w  #255,d1
1:      cmpm.l  (a0)+,(a1)+
        dbne    d1,1b
        bne     fail
        rts

| 3: code 512 bytes with a running key and a rotate, decode them again and
| compare with the original
k_code: moveq   #3,d6
        lea     SRC,a0
        lea     TMP,a1
        moveq   #0x5A,d2
        move.w  #511,d1
1:      move.b  (a0)+,d0
        eor.b   d2,d0
        rol.b   #3,d0
        move.b  d0,(a1)+
        add.b   #0x1D,d2
        dbra    d1,1b
        lea     TMP,a0
        lea     DST2,a1
        moveq   #0x5A,d2
        move.w  #511,d1
1:      move.b  (a0)+,d0
        ror.b   #3,d0
        eor.b   d2,d0
        move.b  d0,(a1)+
        add.b   #0x1D,d2
        dbra    d1,1b
        lea     SRC,a0
        lea     DST2,a1
        move.w  #127,d1
1:      cmpm.l  (a0)+,(a1)+
        dbne    d1,1b
        bne     fail
        rts

| 4: the sum of SRC's 512 words, by words and by bytes
k_sum:  moveq   #4,d6
        lea     SRC,a0
        moveq   #0,d3
        moveq   #0,d2
        move.w  #511,d1
1:      move.w  (a0)+,d2
        add.l   d2,d3
        dbra    d1,1b
        lea     SRC,a0
        moveq   #0,d2
        moveq   #0,d4
        moveq   #0,d5
        move.w  #511,d1
1:      move.b  (a0)+,d2
        add.l   d2,d4
        move.b  (a0)+,d2
        add.l   d2,d5
        dbra    d1,1b
        lsl.l   #8,d4
        add.l   d5,d4
        cmp.l   d3,d4
        bne     fail
        cmp.l   #EXPECT_SUM,d3
        bne     fail
        rts

| 5: a table of bit counts built by shifting through X, then the bits of
| 256 bytes counted through the table and bit by bit
k_bits: moveq   #5,d6
        lea     POPTAB,a2
        moveq   #0,d0
        moveq   #0,d5
        move.w  #255,d1
1:      move.b  d0,d2
        moveq   #0,d3
        moveq   #7,d4
2:      lsr.b   #1,d2
        addx.b  d5,d3
        dbra    d4,2b
        move.b  d3,(a2)+
        addq.w  #1,d0
        dbra    d1,1b
        lea     POPTAB,a2
        lea     SRC,a0
        moveq   #0,d3
        moveq   #0,d2
        moveq   #0,d0
        move.w  #255,d1
1:      move.b  (a0)+,d2
        move.b  0(a2,d2.w),d0
        add.l   d0,d3
        dbra    d1,1b
        lea     SRC,a0
        moveq   #0,d5
        move.w  #255,d1
1:      move.b  (a0)+,d2
        moveq   #7,d4
2:      btst    d4,d2
        beq.s   3f
        addq.l  #1,d5
3:      dbra    d4,2b
        dbra    d1,1b
        cmp.l   d3,d5
        bne     fail
        cmp.l   #EXPECT_BITS,d3
        bne     fail
        rts

| 6: 256 words clamped to -1000..1000 by a subroutine (called by BSR and
| through a register) and inline; the sums must agree
k_clamp:
        moveq   #6,d6
        lea     SRC,a0
        lea     clamp(pc),a3
        moveq   #0,d3
        move.w  #127,d1
1:      move.w  (a0)+,d0
        bsr     clamp
        ext.l   d0
        add.l   d0,d3
        move.w  (a0)+,d0
        jsr     (a3)
        ext.l   d0
        add.l   d0,d3
        dbra    d1,1b
        lea     SRC,a0
        moveq   #0,d4
        move.w  #255,d1
1:      move.w  (a0)+,d0
        cmp.w   #-1000,d0
        bge.s   2f
        move.w  #-1000,d0
        bra.s   3f
2:      cmp.w   #1000,d0
        ble.s   3f
        move.w  #1000,d0
3:      ext.l   d0
        add.l   d0,d4
        dbra    d1,1b
        cmp.l   d3,d4
        bne     fail
        cmp.l   #EXPECT_CLAMP,d3
        bne     fail
        rts

| clamp(d0.w) -> d0.w in -1000..1000, through a frame with one local
clamp:  link    a6,#-4
        movem.l d1-d2,-(a7)
        move.w  #1000,d1
        move.w  #-1000,d2
        cmp.w   d1,d0
        ble.s   1f
        move.w  d1,d0
        bra.s   2f
1:      cmp.w   d2,d0
        bge.s   2f
        move.w  d2,d0
2:      move.w  d0,-2(a6)
        movem.l (a7)+,d1-d2
        move.w  -2(a6),d0
        unlk    a6
        rts

| 7: sums of squares (MULU) and of scaled signed products (MULS, ASR)
k_mul:  moveq   #7,d6
        moveq   #0,d3
        moveq   #0,d4
        move.w  #255,d1
1:      move.w  d1,d0
        mulu.w  d0,d0
        add.l   d0,d3
        move.w  d1,d0
        sub.w   #128,d0
        move.w  d0,d2
        add.w   #37,d2
        muls.w  d2,d0
        asr.l   #4,d0
        add.l   d0,d4
        dbra    d1,1b
        cmp.l   #EXPECT_SQUARES,d3
        bne     fail
        cmp.l   #EXPECT_PRODUCTS,d4
        bne     fail
        rts

| 8: (1000 i + 999) / i for i = 1..64: sums of quotients and remainders
k_div:  moveq   #8,d6
        moveq   #0,d3
        moveq   #0,d4
        moveq   #1,d2
        moveq   #63,d1
1:      move.w  d2,d0
        mulu.w  #1000,d0
        add.l   #999,d0
        divu.w  d2,d0
        moveq   #0,d5
        move.w  d0,d5
        add.l   d5,d3
        swap    d0
        move.w  d0,d5
        add.l   d5,d4
        addq.w  #1,d2
        dbra    d1,1b
        cmp.l   #EXPECT_QUOTIENTS,d3
        bne     fail
        cmp.l   #EXPECT_REMAINDERS,d4
        bne     fail
        rts

| 9: insertion sort of SRC's first 64 words (signed); check the order and
| the smallest
k_sort: moveq   #9,d6
        lea     SRC,a0
        lea     SORTBUF,a1
        moveq   #15,d1
1:      move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        dbra    d1,1b
        lea     SORTBUF,a2
        moveq   #1,d1
1:      move.w  d1,d2
        add.w   d2,d2
        move.w  0(a2,d2.w),d0
        lea     0(a2,d2.w),a1
2:      cmpa.l  a2,a1
        beq.s   3f
        move.w  -2(a1),d3
        cmp.w   d0,d3
        ble.s   3f
        move.w  d3,(a1)
        subq.l  #2,a1
        bra.s   2b
3:      move.w  d0,(a1)
        addq.w  #1,d1
        cmp.w   #64,d1
        blt.s   1b
        lea     SORTBUF,a0
        moveq   #62,d1
1:      move.w  (a0)+,d0
        cmp.w   (a0),d0
        bgt     fail
        dbra    d1,1b
        move.w  SORTBUF,d0
        ext.l   d0
        cmp.l   #EXPECT_SMALLEST,d0
        bne     fail
        rts

| 10: 400 five-bit fields read from SRC through a bit buffer
k_fields:
        moveq   #10,d6
        lea     SRC,a0
        moveq   #0,d2
        moveq   #0,d3
        moveq   #0,d5
        move.w  #399,d1
1:      cmp.w   #5,d3
        bge.s   2f
        lsl.l   #8,d2
        move.b  (a0)+,d2
        addq.w  #8,d3
2:      move.l  d2,d4
        move.w  d3,d0
        subq.w  #5,d0
        lsr.l   d0,d4
        and.l   #31,d4
        add.l   d4,d5
        subq.w  #5,d3
        dbra    d1,1b
        cmp.l   #EXPECT_FIELDS,d5
        bne     fail
        rts

| 11: 32 objects with positions and speeds from SRC move 16 steps, bouncing
| off the edges of a 320 x 200 field; the sum of the final positions
k_move: moveq   #11,d6
        lea     SRC,a0
        lea     OBJS,a1
        moveq   #31,d1
1:      move.w  (a0)+,d0
        and.w   #0xFF,d0
        move.w  d0,(a1)+
        move.w  (a0)+,d0
        and.w   #0x7F,d0
        move.w  d0,(a1)+
        move.w  (a0)+,d0
        and.w   #7,d0
        subq.w  #4,d0
        move.w  d0,(a1)+
        move.w  (a0)+,d0
        and.w   #3,d0
        subq.w  #2,d0
        move.w  d0,(a1)+
        dbra    d1,1b
        moveq   #15,d2
2:      lea     OBJS,a1
        moveq   #31,d1
1:      move.w  4(a1),d0
        add.w   d0,(a1)
        bmi.s   3f
        cmp.w   #320,(a1)
        ble.s   4f
3:      neg.w   4(a1)
4:      move.w  6(a1),d0
        add.w   d0,2(a1)
        bmi.s   5f
        cmp.w   #200,2(a1)
        ble.s   6f
5:      neg.w   6(a1)
6:      addq.l  #8,a1
        dbra    d1,1b
        dbra    d2,2b
        lea     OBJS,a1
        moveq   #0,d3
        moveq   #31,d1
1:      move.w  (a1)+,d0
        ext.l   d0
        add.l   d0,d3
        move.w  (a1)+,d0
        ext.l   d0
        add.l   d0,d3
        addq.l  #4,a1
        dbra    d1,1b
        cmp.l   #EXPECT_POSITIONS,d3
        bne     fail
        rts
