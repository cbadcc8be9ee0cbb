| A path whose NVR file is deleted under it: another file created in the
| freed slot, and the deleted name created again, are never reached through
| it; its reads end, its writes change nothing, its status is that of an
| empty file, and it closes. Leaves "bb" holding "BBBB" and "aa" holding
| "CC".
    .include "os9.inc"
    .equ BUF, -0x8000
    .text
start:
    lea aa(pc), a0
    moveq #3, d0
    os9 I_Create
    ok 1
    move.l d0, d4                   | the path that outlives its file
    eq #3, d4, 2
    move.l d4, d0
    lea aaaa(pc), a0
    moveq #4, d1
    os9 I_Write
    ok 3
    lea aa(pc), a0
    os9 I_Delete
    ok 4

    lea bb(pc), a0                  | takes the freed slot
    moveq #3, d0
    os9 I_Create
    ok 5
    move.l d0, d5
    eq #4, d5, 6
    move.l d5, d0
    lea bbbb(pc), a0
    moveq #4, d1
    os9 I_Write
    ok 7

    move.l d4, d0                   | succeeds and writes nothing
    lea xxxx(pc), a0
    moveq #4, d1
    os9 I_Write
    ok 8
    eq #4, d1, 9
    move.l d4, d0
    lea BUF(a6), a0
    moveq #4, d1
    os9 I_Read
    err E_EOF, 10
    move.l d4, d0
    moveq #2, d1                    | SS_Size
    os9 I_GetStt
    ok 11
    eq #0, d2, 12
    move.l d4, d0
    moveq #6, d1                    | SS_EOF
    os9 I_GetStt
    err E_EOF, 13

    move.l d5, d0                   | "bb" holds only its own bytes
    moveq #0, d1
    os9 I_Seek
    ok 14
    move.l d5, d0
    lea BUF(a6), a0
    moveq #8, d1
    os9 I_Read
    ok 15
    eq #4, d1, 16
    eq #0x42424242, BUF(a6), 17

    lea aa(pc), a0                  | the deleted name again
    moveq #3, d0
    os9 I_Create
    ok 18
    move.l d0, d6
    move.l d6, d0
    lea two_c(pc), a0
    moveq #2, d1
    os9 I_Write
    ok 19
    move.l d4, d0
    moveq #0, d1
    os9 I_Seek
    ok 20
    move.l d4, d0
    lea xxxx(pc), a0
    moveq #4, d1
    os9 I_Write
    ok 21
    move.l d6, d0
    moveq #2, d1                    | SS_Size
    os9 I_GetStt
    eq #2, d2, 22

    move.l d4, d0
    os9 I_Close
    ok 23
    move.l d4, d0
    os9 I_Close
    err E_BPNum, 24
    move.l d5, d0
    os9 I_Close
    move.l d6, d0
    os9 I_Close
    program_end

aa:
    .asciz "/nvr/aa"
bb:
    .asciz "/nvr/bb"
aaaa:
    .ascii "AAAA"
bbbb:
    .ascii "BBBB"
two_c:
    .ascii "CC"
xxxx:
    .ascii "XXXX"
    .even
