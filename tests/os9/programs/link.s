| F$Link and F$Load: a file of two modules, link counts, what the calls
| return, calling into a loaded module, and the module calls that only
| succeed. The data area holds a code and a data pointer from the
| initialised data, relocated at start.
    .include "os9.inc"
    .equ CODE_REF, -0x8000
    .equ DATA_REF, -0x8000 + 4
    .text
start:
    move.l a3, d0                   | the module address
    add.l #0x48, d0
    eq CODE_REF(a6), d0, 1
    lea -0x8000 + 0x10(a6), a0
    move.l a0, d0
    eq DATA_REF(a6), d0, 2

    lea lib_a(pc), a0
    os9 F_Link                      | on the disc, but not loaded
    err E_MNF, 3
    lea libs_path(pc), a0
    os9 F_Load
    ok 4
    eq #0x4AFC0001, (a2), 5
    move.l a2, a4
    move.l 0x30(a2), d2
    add.l a2, d2
    eq d2, a1, 6
    eq #0x0101, d0, 7
    eq #0x8001, d1, 8

    lea lib_b(pc), a0
    os9 F_Link
    ok 10
    move.l 4(a4), d2                | the second module follows the first
    addq.l #3, d2
    and.l #-4, d2
    add.l a4, d2
    eq d2, a2, 11
    moveq #0, d0
    jsr (a1)                        | its entry answers in D0
    eq #0x600DC0DE, d0, 12

    lea lib_a_upper(pc), a0
    os9 F_Link
    ok 13
    eq a4, a2, 14
    lea libs_name(pc), a0
    os9 F_Load                      | loaded already: one more link
    ok 15
    eq a4, a2, 16

    lea nosuch_path(pc), a0
    os9 F_Load
    err E_PNNF, 17
    lea nosuch_path(pc), a0
    os9 F_Link
    err E_MNF, 18
    os9 F_UnLink
    ok 19
    os9 F_UnLoad
    ok 20
    os9 F_TLink
    ok 21
    program_end

lib_a:
    .asciz "os9_lib_a"
lib_a_upper:
    .asciz "OS9_LIB_A"
lib_b:
    .asciz "os9_lib_b"
libs_path:
    .asciz "/cd/os9_lib_a"
libs_name:
    .asciz "os9_lib_a"
nosuch_path:
    .asciz "/cd/os9_nosuch"
    .even
