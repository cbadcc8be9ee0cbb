| Memory requests and returns: granules, zero fill, reuse, F$SRqCMem,
| F$Mem, and requests and returns that must fail or change nothing.
    .include "os9.inc"
    .text
start:
    move.l #100, d0
    os9 F_SRqMem
    ok 1
    eq #112, d0, 2
    move.l a2, a3
    move.l #0x55555555, (a3)
    move.l #0x66666666, 108(a3)
    move.l #112, d0
    os9 F_SRtMem
    ok 3
    move.l #100, d0
    os9 F_SRqMem
    ok 4
    eq a3, a2, 5
    eq #0, (a2), 6
    eq #0, 108(a2), 7

    moveq #-1, d0                   | 0xFFFFFFFF asks for 256 KiB
    os9 F_SRqMem
    ok 8
    eq #0x40000, d0, 9
    move.l a2, a4

    moveq #16, d0
    moveq #1, d1
    os9 F_SRqCMem
    ok 10
    eq #16, d0, 11
    move.l a4, d2
    add.l #0x40000, d2
    eq d2, a2, 12                   | first fit: right after the big block

    move.l #0x7FFFFFFF, d0
    os9 F_SRqMem
    err E_MemFul, 13
    move.l #0xFFFFFFF8, d0          | would wrap to 16 bytes
    os9 F_SRqMem
    err E_MemFul, 14

    move.l #0x100, d0               | memory that was never handed out
    move.l #0x1000, a2
    os9 F_SRtMem
    ok 15
    suba.l a2, a2                   | address 0
    os9 F_SRtMem
    ok 16
    moveq #16, d0
    os9 F_SRqMem
    ok 17
    move.l a2, d2
    move.l #0x140000, d3
    le d2, d3, 18                   | the low block was not taken into the heap
    move.l #0x1234, d0
    move.l #0x5678, a1
    os9 F_Mem
    ok 19
    eq #0, d0, 20
    move.l a1, d2
    eq #0, d2, 21
    program_end
