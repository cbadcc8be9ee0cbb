| Reads back the NVR file "keep" that an earlier run of the NVR program
| left in the saves folder.
    .include "os9.inc"
    .equ BUF, -0x8000
    .text
start:
    lea keep(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 1
    move.l d0, d4
    lea BUF(a6), a0
    moveq #100, d1
    os9 I_Read
    ok 2
    eq #8, d1, 3
    move.l BUF(a6), d0
    eq #0x70657273, d0, 4           | "pers"
    move.l BUF+4(a6), d0
    eq #0x69737421, d0, 5           | "ist!"
    lea far(pc), a0                 | an empty file comes back too
    moveq #1, d0
    os9 I_Open
    ok 6
    lea memory_only(pc), a0         | one that never had a host file does not
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 7
    program_end

keep:
    .asciz "/nvr/keep"
far:
    .asciz "/nvr/far"
memory_only:
    .asciz "/nvr/a/b"
    .even
