| NVR files: create, write, read, seek, status, two paths on one file, a
| line read and write, dup, close, delete, and writes far beyond the end.
| Leaves the file "keep" for the next run and one whose name may not become
| a host file.
    .include "os9.inc"
    .equ BUF, -0x8000
    .text
start:
    lea score(pc), a0
    moveq #3, d0
    os9 I_Create
    ok 1
    move.l d0, d4                   | p
    lea abcdef(pc), a0
    moveq #6, d1
    os9 I_Write
    ok 2
    eq #6, d1, 3

    move.l d4, d0
    moveq #2, d1                    | SS_Size
    os9 I_GetStt
    ok 4
    eq #6, d2, 5
    move.l d4, d0
    moveq #5, d1                    | SS_Pos
    os9 I_GetStt
    eq #6, d2, 6
    move.l d4, d0
    moveq #6, d1                    | SS_EOF
    os9 I_GetStt
    err E_EOF, 7

    lea score_upper(pc), a0         | a second path on the file
    moveq #1, d0
    os9 I_Open
    ok 8
    move.l d0, d5                   | q
    lea BUF(a6), a0
    moveq #3, d1
    os9 I_Read
    ok 9
    eq #3, d1, 10
    cmp.b #0x43, BUF+2(a6)          | 'C'
    bne.w fail_11

    move.l d4, d0
    moveq #0, d1
    os9 I_Seek
    ok 12
    move.l d4, d0
    lea BUF(a6), a0
    moveq #2, d1
    os9 I_Read
    eq #2, d1, 13
    cmp.b #0x41, BUF(a6)            | 'A'
    bne.w fail_14

    move.l d4, d0                   | p at 2: "xy\r" makes "ABxy\rF"
    lea line(pc), a0
    moveq #5, d1
    os9 I_WritLn
    ok 15
    eq #3, d1, 16
    move.l d5, d0                   | q at 3 reads "y\r"
    lea BUF(a6), a0
    moveq #100, d1
    os9 I_ReadLn
    ok 17
    eq #2, d1, 18
    cmp.b #0x0D, BUF+1(a6)
    bne.w fail_19

    lea device(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 20
    move.l d0, d6
    move.l d6, d0
    moveq #0x43, d1                 | free space: 8192 - (64 + 6)
    os9 I_GetStt
    ok 21
    eq #8122, d2, 22
    move.l d6, d0
    lea BUF(a6), a0
    moveq #1, d1
    os9 I_Read                      | the device itself has no data
    err E_EOF, 23
    move.l d4, d0
    moveq #0, d1
    os9 I_SetStt
    ok 24

    move.l d4, d0
    os9 I_Dup
    ok 25
    move.l d0, d7
    moveq #5, d1
    os9 I_GetStt                    | the copy has the position too
    eq #5, d2, 26
    move.l d7, d0
    os9 I_Close
    ok 27
    move.l d7, d0
    os9 I_Close
    err E_BPNum, 28
    move.l d4, d0
    os9 I_Close
    move.l d5, d0
    os9 I_Close
    move.l d6, d0
    os9 I_Close

    lea score(pc), a0
    os9 I_Delete
    ok 29
    lea score(pc), a0
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 30
    lea score(pc), a0
    os9 I_Delete                    | gone already: still success
    ok 31
    lea cdfile(pc), a0
    os9 I_Delete
    err E_PNNF, 32

    lea far(pc), a0
    moveq #3, d0
    os9 I_Create
    ok 33
    move.l d0, d4
    moveq #-16, d1                  | 0xFFFFFFF0
    os9 I_Seek
    move.l d4, d0
    lea abcdef(pc), a0
    moveq #4, d1
    os9 I_Write
    err E_MemFul, 34
    move.l d4, d0
    moveq #2, d1
    os9 I_GetStt
    eq #0, d2, 35
    move.l d4, d0
    lea BUF(a6), a0
    moveq #4, d1
    os9 I_Read
    err E_EOF, 36

    lea keep(pc), a0
    moveq #3, d0
    os9 I_Create
    ok 37
    move.l d0, d4
    lea persist(pc), a0
    moveq #8, d1
    os9 I_Write
    ok 38
    move.l d4, d0
    os9 I_Close

    lea memory_only(pc), a0
    moveq #3, d0
    os9 I_Create
    ok 39
    lea abcdef(pc), a0
    moveq #6, d1
    os9 I_Write
    ok 40
    program_end

fail_11: move.w #11, d1
    bra.w fail
fail_14: move.w #14, d1
    bra.w fail
fail_19: move.w #19, d1
    bra.w fail

score:
    .asciz "/nvr/score"
score_upper:
    .asciz "/NVR/SCORE"
device:
    .asciz "/nvr"
far:
    .asciz "/nvr/far"
keep:
    .asciz "/nvr/keep"
memory_only:
    .asciz "/nvr/a/b"
cdfile:
    .asciz "/cd/os9_nvr"
abcdef:
    .ascii "ABCDEF"
line:
    .ascii "xy\rzz"
persist:
    .ascii "persist!"
    .even
