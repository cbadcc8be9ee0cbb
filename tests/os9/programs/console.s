| Console, nil and terminal paths: writes that reach the log, line writes
| that stop after CR, status codes, reads that end, and closes that keep
| the console open.
    .include "os9.inc"
    .equ BUF, -0x8000
    .text
start:
    moveq #1, d0
    lea hello(pc), a0
    moveq #20, d1
    os9 I_WritLn
    ok 1
    eq #6, d1, 2
    moveq #2, d0
    lea error_text(pc), a0
    moveq #11, d1
    os9 I_Write
    ok 3
    eq #11, d1, 4

    moveq #0, d0
    moveq #1, d1                    | SS_Ready
    os9 I_GetStt
    err E_NotRdy, 5
    moveq #0, d0
    moveq #0, d1                    | SS_Opt: 128 zero bytes
    move.l #-1, BUF+124(a6)
    lea BUF(a6), a0
    os9 I_GetStt
    ok 6
    eq #0, BUF+124(a6), 7
    moveq #0, d0
    lea BUF(a6), a0
    moveq #10, d1
    os9 I_Read
    err E_EOF, 8

    lea nil(pc), a0
    moveq #2, d0
    os9 I_Open
    ok 9
    move.l d0, d4
    lea hello(pc), a0
    move.l #0x55, d1
    os9 I_Write                     | swallowed, D1 as it was
    ok 10
    eq #0x55, d1, 11
    move.l d4, d0
    moveq #1, d1
    os9 I_GetStt
    err E_NotRdy, 12
    move.l d4, d0
    os9 I_Close
    ok 13

    lea term(pc), a0
    moveq #2, d0
    os9 I_Open
    ok 14
    os9 I_Close
    lea keyboard(pc), a0
    moveq #1, d0
    os9 I_Open
    ok 15
    moveq #1, d1
    os9 I_GetStt
    err E_NotRdy, 16

    moveq #1, d0
    os9 I_Close                     | the console stays
    ok 17
    moveq #1, d0
    lea again(pc), a0
    moveq #6, d1
    os9 I_WritLn
    ok 18
    program_end

hello:
    .ascii "HELLO\rnot this"
error_text:
    .ascii "to path two"
again:
    .ascii "again\r"
nil:
    .asciz "/nil"
term:
    .asciz "/term"
keyboard:
    .asciz "/kb"
    .even
