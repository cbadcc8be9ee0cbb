| A game-shaped 68000 program for timing the interpreter through m68k_run:
| each frame runs what a game's main loop does between two fields. A state
| machine dispatched through a jump table, a random number generator,
| objects moved by their speeds and bounced at the borders through a
| subroutine with a stack frame, a tile row drawn from a map through a
| table of tile addresses, a collision mask built with shifts and bit
| operations, and a colour table faded with multiplies. Every frame folds
| its results into a checksum (D7).
|
| D0 on entry: the number of frames (0: FRAMES_DEFAULT, about one second
| in the interpreter). Exit status 0 when the checksum of the default run
| matches, 1 when it does not; any other count exits with 0 and leaves the
| checksum in D7 for the register dump (--regs).

        .equ    F_EXIT, 6

        .equ    FRAMES_DEFAULT, 40000
        .equ    EXPECT_CHECKSUM, 0x665e55de

        .equ    OBJECTS, 0x40000        | 48 objects of 8 words
        .equ    OBJECT_COUNT, 48
        .equ    OBJECT_SIZE, 16
        .equ    TILES, 0x41000          | 16 tiles of 32 bytes
        .equ    TILE_ADDRESSES, 0x41400 | 16 longs
        .equ    MAP, 0x41500            | 64 tile numbers, one a byte
        .equ    SCREEN, 0x42000         | one row of 40 tiles of 32 bytes
        .equ    MASK, 0x43000           | 64 longs of collision bits
        .equ    COLOURS, 0x43400        | 64 colours of r, g, b bytes
        .equ    FADED, 0x43500

        .equ    LEFT, 8
        .equ    RIGHT, 312
        .equ    TOP, 8
        .equ    BOTTOM, 232

        | object record
        .equ    O_X, 0
        .equ    O_Y, 2
        .equ    O_DX, 4
        .equ    O_DY, 6
        .equ    O_KIND, 8
        .equ    O_HITS, 10

        .macro  os9 code
        trap    #0
        .word   \code
        .endm

        .text
start:  move.l  d0,d6
        bne.s   1f
        move.l  #FRAMES_DEFAULT,d6
1:      move.l  d0,-(a7)                | the count as given
        moveq   #0,d7
        move.l  #0x2545F491,d5          | the random generator's state
        bsr     setup
frame:  bsr     random
        moveq   #3,d0
        and.w   d5,d0                   | the state of this frame
        add.w   d0,d0
        move.w  states(pc,d0.w),d0
        jsr     states(pc,d0.w)
        bsr     move_objects
        bsr     draw_row
        bsr     build_mask
        bsr     fade
        subq.l  #1,d6
        bne     frame
        move.l  (a7)+,d0
        moveq   #0,d1
        tst.l   d0
        bne.s   2f
        cmp.l   #EXPECT_CHECKSUM,d7
        beq.s   2f
        moveq   #1,d1
2:      os9     F_EXIT

states: .word   state_idle-states
        .word   state_spawn-states
        .word   state_scroll-states
        .word   state_score-states

state_idle:
        addq.l  #1,d7
        rts
state_spawn:                            | one object gets a new speed
        move.w  d5,d0
        lsr.w   #8,d0
        and.w   #31,d0
        lsl.w   #4,d0
        lea     OBJECTS,a0
        move.w  d5,d1
        asr.w   #5,d1
        and.w   #7,d1
        subq.w  #3,d1
        move.w  d1,O_DX(a0,d0.w)
        neg.w   d1
        move.w  d1,O_DY(a0,d0.w)
        rts
state_scroll:                           | the map moves one tile to the left
        lea     MAP,a0
        move.b  (a0),d1
        moveq   #62,d0
1:      move.b  1(a0),(a0)+
        dbra    d0,1b
        move.b  d1,(a0)
        rts
state_score:
        move.l  d7,d0
        swap    d0
        eor.w   d0,d7
        rol.l   #3,d7
        rts

| the next random number: a 32-bit xorshift in D5
random: move.l  d5,d0
        lsl.l   #8,d0
        lsl.l   #5,d0
        eor.l   d0,d5
        move.l  d5,d0
        lsr.l   #8,d0
        lsr.l   #8,d0
        lsr.l   #1,d0
        eor.l   d0,d5
        move.l  d5,d0
        lsl.l   #5,d0
        eor.l   d0,d5
        rts

| objects: position += speed, bounced at the borders
move_objects:
        lea     OBJECTS,a0
        moveq   #OBJECT_COUNT-1,d4
1:      move.w  O_X(a0),d0
        add.w   O_DX(a0),d0
        move.w  O_Y(a0),d1
        add.w   O_DY(a0),d1
        pea     O_DX(a0)
        move.w  #LEFT,-(a7)
        move.w  #RIGHT,-(a7)
        bsr     bounce                  | D0 kept inside, the speed turned
        addq.l  #8,a7
        move.w  d0,O_X(a0)
        move.w  d1,d0
        pea     O_DY(a0)
        move.w  #TOP,-(a7)
        move.w  #BOTTOM,-(a7)
        bsr     bounce
        addq.l  #8,a7
        move.w  d0,O_Y(a0)
        add.w   O_X(a0),d7
        lea     OBJECT_SIZE(a0),a0
        dbra    d4,1b
        rts

| bounce(speed address, low, high) with the position in D0: a position
| outside [low, high] is set back inside and its speed negated
bounce: link    a6,#0
        movem.l d1/a1,-(a7)
        move.l  12(a6),a1
        move.w  8(a6),d1                | high
        cmp.w   d1,d0
        ble.s   1f
        move.w  d1,d0
        neg.w   (a1)
        addq.w  #1,O_HITS-O_DX(a1)
        bra.s   2f
1:      move.w  10(a6),d1               | low
        cmp.w   d1,d0
        bge.s   2f
        move.w  d1,d0
        neg.w   (a1)
2:      movem.l (a7)+,d1/a1
        unlk    a6
        rts

| a row of 40 tiles: each map byte picks a tile address from the table and
| its 32 bytes are copied
draw_row:
        lea     MAP,a2
        lea     TILE_ADDRESSES,a3
        lea     SCREEN,a1
        moveq   #39,d3
1:      moveq   #0,d0
        move.b  (a2)+,d0
        and.w   #15,d0
        add.w   d0,d0
        add.w   d0,d0
        move.l  0(a3,d0.w),a0
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        move.l  (a0)+,(a1)+
        dbra    d3,1b
        move.l  SCREEN+100,d0
        add.l   d0,d7
        rts

| collision bits: one bit per object in the long of its 8-pixel column,
| then the columns that hold more than one object counted
build_mask:
        lea     MASK,a1
        moveq   #63,d0
1:      clr.l   (a1)+
        dbra    d0,1b
        lea     MASK,a1
        lea     OBJECTS,a0
        moveq   #OBJECT_COUNT-1,d4
2:      move.w  O_X(a0),d0
        lsr.w   #3,d0
        and.w   #63,d0
        lsl.w   #2,d0
        move.w  d4,d1
        and.w   #31,d1
        move.l  0(a1,d0.w),d2
        bset    d1,d2
        move.l  d2,0(a1,d0.w)
        lea     OBJECT_SIZE(a0),a0
        dbra    d4,2b
        moveq   #0,d3
        moveq   #63,d4
3:      move.l  (a1)+,d0
        beq.s   5f
        move.l  d0,d1
        subq.l  #1,d1
        and.l   d0,d1                   | clears the lowest bit
        beq.s   5f
        addq.w  #1,d3
        moveq   #0,d2
4:      lsr.l   #1,d1                   | the other bits counted
        addx.w  d2,d3
        tst.l   d1
        bne.s   4b
5:      dbra    d4,3b
        add.l   d3,d7
        rts

| the colour table faded to a level from the frame's random number
fade:   move.w  d5,d2
        and.w   #255,d2
        lea     COLOURS,a0
        lea     FADED,a1
        moveq   #63,d4
1:      moveq   #0,d0
        move.b  (a0)+,d0
        mulu    d2,d0
        lsr.w   #8,d0
        move.b  d0,(a1)+
        moveq   #0,d0
        move.b  (a0)+,d0
        mulu    d2,d0
        lsr.w   #8,d0
        move.b  d0,(a1)+
        moveq   #0,d0
        move.b  (a0)+,d0
        mulu    d2,d0
        lsr.w   #8,d0
        move.b  d0,(a1)+
        addq.l  #1,a0
        addq.l  #1,a1
        dbra    d4,1b
        move.l  FADED+40,d0
        eor.l   d0,d7
        rts

| objects spread over the screen, tiles of generated bytes, their table, a
| map and the colours
setup:  lea     OBJECTS,a0
        moveq   #OBJECT_COUNT-1,d4
1:      bsr     random
        move.w  d5,d0
        and.w   #255,d0
        add.w   #LEFT+8,d0
        move.w  d0,(a0)+                | x
        swap    d0
        move.w  d5,d0
        lsr.w   #8,d0
        and.w   #127,d0
        add.w   #TOP+40,d0
        move.w  d0,(a0)+                | y
        move.l  d5,d0
        swap    d0
        and.w   #7,d0
        subq.w  #3,d0
        move.w  d0,(a0)+                | dx
        move.l  d5,d0
        rol.l   #7,d0
        and.w   #7,d0
        subq.w  #4,d0
        move.w  d0,(a0)+                | dy
        move.w  d4,(a0)+                | kind
        clr.w   (a0)+                   | hits
        clr.l   (a0)+
        dbra    d4,1b
        lea     TILES,a0
        move.w  #16*32/4-1,d4
2:      bsr     random
        move.l  d5,(a0)+
        dbra    d4,2b
        lea     TILE_ADDRESSES,a0
        move.l  #TILES,d0
        moveq   #15,d4
3:      move.l  d0,(a0)+
        add.l   #32,d0
        dbra    d4,3b
        lea     MAP,a0
        moveq   #63,d4
4:      bsr     random
        move.b  d5,(a0)+
        dbra    d4,4b
        lea     COLOURS,a0
        moveq   #63,d4
5:      bsr     random
        move.l  d5,(a0)+
        dbra    d4,5b
        rts
