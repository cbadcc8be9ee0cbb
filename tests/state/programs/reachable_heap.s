| The heap disc's boot module: memory returns that leave the free list off
| the 16-byte grid, as a game may make them, and then a run of fields that
| keeps doing so. Every state the machine reaches must load: the disc runs
| to the field limit with the state test and with run-ahead.
|
| First a block A of 0x2000 bytes with neighbours B and C (0x400 each) and
| D (0x100, which keeps C off the heap's free end); then into the free
| list: a piece of A at A + 0x101, odd sizes at odd addresses, a piece that
| ends where A ends, one that runs from B's end into C, returns that merge
| with the first piece on both sides, and a whole block. A request of 16
| bytes then gets the merged piece's odd start, zero-filled. After that,
| every tick: a request of 0x40 bytes, zero-filled and marked at both
| ends, returned from its second byte on as two pieces that merge (0x1F
| bytes, 32 as rounded, and 16 after them); a request of 0x20 bytes, which
| first fit often takes from an odd piece, zero-filled, marked, and on
| every other tick given back whole; every 16th tick a block of 0x200
| bytes taken and given back whole. Ends only with the field limit, or
| with the number of the first check that failed.
    .include "os9.inc"
    .text
start:
    move.l #0x2000, d0
    os9 F_SRqMem
    ok 1
    eq #0x2000, d0, 2
    move.l a2, a3                   | A
    move.l #0x400, d0
    os9 F_SRqMem
    ok 3
    move.l a2, a4                   | B
    move.l #0x400, d0
    os9 F_SRqMem
    ok 4
    move.l #0x100, d0
    os9 F_SRqMem
    ok 5

    | A filled, so that a block handed out again must be cleared.
    move.l a3, a0
    move.w #0x1FFF, d2
1:  move.b #0xEE, (a0)+
    dbra d2, 1b

    lea 0x101(a3), a2               | a piece inside A at an odd address
    moveq #0x20, d0
    os9 F_SRtMem
    ok 6
    lea 0x333(a3), a2               | odd sizes at odd addresses: 32 bytes
    moveq #0x13, d0
    os9 F_SRtMem
    ok 7
    lea 0x555(a3), a2               | 16 bytes
    moveq #7, d0
    os9 F_SRtMem
    ok 8
    lea 0x1001(a3), a2              | 16 bytes
    moveq #1, d0
    os9 F_SRtMem
    ok 9
    lea 0x1FE0(a3), a2              | ends where A ends
    moveq #0x20, d0
    os9 F_SRtMem
    ok 10
    lea 0x3F9(a4), a2               | from B's end 9 bytes into C
    moveq #3, d0
    os9 F_SRtMem
    ok 11
    lea 0x121(a3), a2               | merges after the first piece
    moveq #0x30, d0
    os9 F_SRtMem
    ok 12
    lea 0xF1(a3), a2                | merges before it: A + 0xF1 .. A + 0x151
    moveq #0x10, d0
    os9 F_SRtMem
    ok 13
    move.l #0x200, d0               | a whole block taken and given back
    os9 F_SRqMem
    ok 14
    move.l #0x200, d0
    os9 F_SRtMem
    ok 15

    moveq #0x10, d0                 | first fit: the merged piece's odd start
    os9 F_SRqMem
    ok 16
    lea 0xF1(a3), a0
    eq a0, a2, 17
    moveq #0, d2
    move.b 15(a2), d2
    eq #0, d2, 18
    move.b 16(a2), d2               | past the block: still A's filling
    eq #0xEE, d2, 19

    moveq #0, d7                    | ticks so far
tick:
    moveq #1, d0
    os9 F_Sleep
    ok 20
    moveq #0x40, d0
    os9 F_SRqMem
    ok 21
    eq #0x40, d0, 22
    moveq #0, d2
    move.b (a2), d2
    eq #0, d2, 23
    move.b 0x3F(a2), d2
    eq #0, d2, 24
    move.b #0x5A, (a2)
    move.b #0x5A, 0x3F(a2)
    addq.l #1, a2                   | from the second byte: 32 bytes
    moveq #0x1F, d0
    os9 F_SRtMem
    ok 25
    lea 0x20(a2), a2                | right after it: merged, 48 bytes
    moveq #0x10, d0
    os9 F_SRtMem
    ok 26
    moveq #0x20, d0                 | first fit, often an odd piece
    os9 F_SRqMem
    ok 27
    moveq #0, d2
    move.b (a2), d2
    eq #0, d2, 28
    move.b 0x1F(a2), d2
    eq #0, d2, 29
    move.b #0x5A, 0x1F(a2)
    addq.l #1, d7
    btst #0, d7                     | every other one given back whole
    beq.s 1f
    moveq #0x20, d0
    os9 F_SRtMem
    ok 30
1:  moveq #15, d2
    and.l d7, d2
    bne.w tick
    move.l #0x200, d0
    os9 F_SRqMem
    ok 31
    move.l #0x200, d0
    os9 F_SRtMem
    ok 32
    bra.w tick

    program_end
