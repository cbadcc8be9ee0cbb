| The reports disc's boot module: one call of every kind that the system
| answers without serving it, all made in one field after the first few,
| so that with run-ahead the fields run ahead meet them before the real
| field does. Each call is made twice, and beside it calls whose code or
| function shares its low byte with the first's: every report line names
| what it was written for, and must be in the log exactly once whatever
| the run-ahead setting. The display-control line, written at every call,
| is made once. Ends with F$Exit(0), or with the number of the first check
| that failed.
|
| Assembled with KEEP_CALLING defined, it makes call 0x0B once a tick after
| its rounds instead of ending, until the run's field limit: its report
| stays the one line of the run, also across a quick load that fails part
| way.
    .include "os9.inc"

    .equ PATHS, -0x8000             | the five paths, in the order of the names
    .equ ROUNDS, -0x7F00
    .equ WAIT_TICKS, 5              | three fields and more
    .equ SS_DC, 0x56
    .equ DC_UNSERVED, 0x14          | a display-control function that is not served
    .equ SET, I_SetStt
    .equ GET, I_GetStt
    .text
start:
    lea names(pc), a3
    lea PATHS(a6), a2
    moveq #4, d5
1:  move.l a3, a0
    moveq #3, d0                    | read and write
    os9 I_Open
    ok 1
    move.l d0, (a2)+
    addq.l #8, a3
    dbra d5, 1b

    moveq #WAIT_TICKS, d0
    os9 F_Sleep
    ok 2

    move.l #2, ROUNDS(a6)
round:
    os9 0x0B                        | no such call
    err E_UnkSvc, 3
    os9 0x10B                       | the kernel reports by the low byte
    err E_UnkSvc, 4
    lea calls(pc), a3
next_call:
    move.w (a3)+, d4                | the path's index; -1 ends the table
    bmi.s round_end
    move.w (a3)+, d7                | the answer: 0 or the error code
    move.w (a3)+, d3                | SET or GET
    moveq #0, d1
    move.w (a3)+, d1                | the status code
    moveq #0, d2
    move.w (a3)+, d2                | the function
    lsl.w #2, d4
    lea PATHS(a6), a2
    move.l (a2,d4.w), d0
    cmp.w #SET, d3
    bne.s 1f
    os9 I_SetStt
    bra.s 2f
1:  os9 I_GetStt
2:  bcs.s 3f
    tst.w d7
    beq.s next_call
    move.w #5, d1                   | success where an error was due
    bra.w fail
3:  cmp.w d7, d1
    beq.s next_call
    move.w #6, d1                   | another error than the one due
    bra.w fail
round_end:
    subq.l #1, ROUNDS(a6)
    bne.s round

    move.l PATHS(a6), d0            | once: the video path
    moveq #SS_DC, d1
    moveq #DC_UNSERVED, d2
    moveq #0, d3
    moveq #0, d4
    moveq #0, d5
    moveq #0, d6
    moveq #0, d7
    os9 I_SetStt
    ok 7

    moveq #WAIT_TICKS, d0
    os9 F_Sleep
    ok 8
.ifdef KEEP_CALLING
1:  os9 0x0B
    moveq #1, d0
    os9 F_Sleep
    bra.s 1b
.endif
    program_end

| Eight bytes per name.
names:
    .ascii "/vid\0\0\0\0"
    .ascii "/ptr\0\0\0\0"
    .ascii "/audio\0\0"
    .ascii "/mv\0\0\0\0\0"
    .ascii "/ma\0\0\0\0\0"

| The calls, five words each: path index (0 video, 1 pointer, 2 audio,
| 3 MPEG video, 4 MPEG audio), the answer, SET or GET, code, function.
    .macro status path, answer, kind, code, fn
    .word \path, \answer, \kind, \code, \fn
    .endm
calls:
    status 0, E_UnkSvc, SET, 0x57, 1
    status 0, E_UnkSvc, SET, 0x157, 1
    status 0, E_UnkSvc, GET, 0x57, 1
    status 0, E_UnkSvc, GET, 0x57, 0x101
    status 1, E_UnkSvc, SET, 0x59, 9
    status 1, E_UnkSvc, SET, 0x59, 0x109
    status 1, E_UnkSvc, GET, 0x59, 1
    status 1, E_UnkSvc, GET, 0x159, 1
    status 2, E_UnkSvc, SET, 0x40, 0
    status 2, E_UnkSvc, SET, 0x140, 0
    status 2, E_UnkSvc, SET, 0x40, 1
    status 2, E_UnkSvc, GET, 0x41, 0
    status 2, E_UnkSvc, GET, 0x41, 0x100
    status 2, 0, SET, 0x3B, 5
    status 2, 0, SET, 0x3B, 0x105
    status 2, 0, SET, 0x3C, 6
    status 2, 0, SET, 0x3C, 0x106
    status 3, 0, SET, 0x102, 0
    status 3, 0, SET, 0x202, 0
    status 3, E_UnkSvc, GET, 0x132, 0
    status 3, E_UnkSvc, GET, 0x232, 0
    status 4, 0, SET, 0x121, 0
    status 4, 0, SET, 0x221, 0
    status 4, E_UnkSvc, GET, 0x139, 0
    status 4, E_UnkSvc, GET, 0x239, 0
    .word -1
    .even
