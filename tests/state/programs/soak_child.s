| The soak disc's forked child: arms signals for itself and its parent and
| dies. With parameters of at least 24 bytes (the parent's video, pointer,
| audio and CD paths, a seed and the MPEG video path, long words) it also
| arms the line signal, the pointer signal and a sound's end signal on the
| parent's paths; with fewer it uses no path. It takes its intercept
| handler, sets a one-shot and a cyclic alarm (which go with it when it dies),
| sends signals to itself and to process 1, sleeps one to three ticks
| (signals end the sleep early) and ends with a random status.
    .include "soak.inc"

    .equ LINE, -0x8000
    .equ RNG, -0x7F00
    .equ SIGNALS, -0x7EFC
    .equ VPATH, -0x7EF8
    .equ PPATH, -0x7EF4
    .equ APATH, -0x7EF0
    .equ STATUS, -0x7EE0            | a sound's status block
    .text
start:
    moveq #-1, d0
    move.l d0, VPATH(a6)
    move.l d0, PPATH(a6)
    move.l d0, APATH(a6)
    move.l #0x2545F491, RNG(a6)
    cmp.l #24, d5
    blo.s 1f
    move.l (a5), VPATH(a6)
    move.l 4(a5), PPATH(a6)
    move.l 8(a5), APATH(a6)
    move.l 16(a5), d0
    bne.s 2f
    moveq #1, d0
2:  move.l d0, RNG(a6)
1:  lea handler(pc), a0
    os9 F_Icpt

    moveq #1, d1                    | a one-shot alarm
    move.l #0x811, d2
    rnd 4
    move.l d0, d3
    os9 F_Alarm
    moveq #2, d1                    | and a cyclic one
    move.l #0x812, d2
    rnd 3
    addq.l #1, d0
    move.l d0, d3
    os9 F_Alarm

    move.l VPATH(a6), d0            | the line signal, for this process
    move.l #0x56, d1
    moveq #17, d2
    move.l #0x813, d3
    rnd 240
    move.l d0, d4
    move.l VPATH(a6), d0
    os9 I_SetStt
    move.l PPATH(a6), d0            | the pointer signal
    move.l #0x59, d1
    moveq #1, d2
    move.l #0x814, d3
    os9 I_SetStt
    lea STATUS(a6), a0              | a sound that ends after the child
    move.w #0x815, 2(a0)
    rnd 33
    move.l d0, d3
    move.l APATH(a6), d0
    move.l #0x3B, d1
    moveq #1, d2
    os9 I_SetStt

    moveq #0, d0                    | signals to itself and to process 1
    move.l #0x816, d1
    os9 F_Send
    moveq #1, d0
    move.l #0x817, d1
    os9 F_Send

    rnd 3
    addq.l #1, d0
    os9 F_Sleep
    bsr.w random
    move.l d0, d1
    os9 F_Exit

handler:
    addq.l #1, SIGNALS(a6)
    os9 F_RTE

    soak_routines
