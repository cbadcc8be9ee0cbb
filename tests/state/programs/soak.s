| The soak disc's boot module: seeded random system calls and driver calls
| with hostile arguments, in batches of one to six with a wait of one to
| three fields after each, so that the end of every field captures and
| restores a machine in the middle of whatever the calls began. It never
| ends by itself: the run's field limit ends it.
|
| The seed comes from the NVR file soak_seed, which the test writes into
| the saves folder: decimal text "SEED" or "SEED SKIP", where SKIP is a
| decimal mask of call groups (the G_ bits below) to leave out. Without
| the file the seed is 1. The console shows "soak: seed S skip K" at the
| start and "soak: batch N calls C signals G" every 4 batches.
|
| The arguments are hostile, but every call stays inside what a game can
| make without ending the program: no F$Exit, F$Chain or F$RTE outside the
| handler, no nested signal (the handler calls nothing that lowers the
| mask), no play or driver record that would make a driver write outside
| the program's own arena (play control lists hold at most 4 sectors in
| their own 12 KiB buffers; block reads stay inside the 32 KiB scratch
| area), no fork without the memory for it, and no sleep without a time.
|
| Static data, from A6 (the module asks for 0x1000 bytes):
    .include "soak.inc"

    .equ LINE, -0x8000              | one console line being put together
    .equ RNG, -0x7F00               | the random source's state
    .equ SEED, -0x7EFC
    .equ SKIP, -0x7EF8              | groups left out
    .equ BATCH, -0x7EF4
    .equ SIGNALS, -0x7EF0           | signals the handler took
    .equ LASTSIG, -0x7EEC
    .equ VPATH, -0x7EE8             | the paths opened at the start
    .equ PPATH, -0x7EE4
    .equ APATH, -0x7EE0
    .equ MVPATH, -0x7EDC
    .equ MAPATH, -0x7ED8
    .equ CDPATH, -0x7ED4
    .equ ARENA, -0x7ED0             | the arena's address
    .equ CALLS, -0x7ECC
    .equ CHILD, -0x7EC8             | the last forked child's pid
    .equ POOL, -0x7E00              | 16 more path numbers, -1 for none
    .equ POOL_SIZE, 16
    .equ BLOCKS, -0x7DC0            | 16 requested blocks: start, end, cursor
    .equ BLOCK_SIZE, 12
    .equ BLOCK_COUNT, 16
    .equ NVRBUF, -0x7CC0            | the seed file's text
    .equ NVRBUF_SIZE, 32
    .equ NAMEBUF, -0x7CA0           | an NVR file's name

| The arena, requested at the start; every record a driver writes into
| lies here.
    .equ A_SCRATCH, 0               | random bytes: block reads, patterns, reads
    .equ SCRATCH_SIZE, 0x8000
    .equ A_PARAMS, 0x8000           | the forked child's parameters
    .equ A_STATUS, 0x8100           | 16 status blocks of 16 bytes
    .equ A_PCB, 0x8200              | 2 play control blocks of 0x40 bytes
    .equ A_CIL, 0x8300              | 4 channel index lists of 32 entries
    .equ A_PCL, 0x8600              | 16 play control lists of 32 bytes
    .equ PCL_COUNT, 16
    .equ PCL_STRIDE, 32
    .equ A_BUF, 0x9000              | 16 list buffers of 12 KiB
    .equ BUF_STRIDE, 0x3000
    .equ ARENA_SIZE, 0x3A000

| PCB and PCL fields.
    .equ PCB_STATUS, 0
    .equ PCB_SIG, 2
    .equ PCB_REC, 4
    .equ PCB_CHAN, 8
    .equ PCB_ACHAN, 12
    .equ PCB_VIDEO, 14
    .equ PCB_AUDIO, 18
    .equ PCB_DATA, 22
    .equ PCL_CTRL, 0
    .equ PCL_SM, 2
    .equ PCL_CI, 3
    .equ PCL_SIG, 4
    .equ PCL_NXT, 6
    .equ PCL_BUF, 10
    .equ PCL_SZ, 14
    .equ PCL_CNT, 24

| Call groups (bits of SKIP).
    .equ G_VIDEO, 0
    .equ G_SOUND, 1
    .equ G_PATHS, 2
    .equ G_PLAY, 3
    .equ G_MPEG, 4
    .equ G_FORK, 5
    .equ G_SIGNALS, 6
    .equ G_MEMORY, 7
    .equ G_ODD, 8                   | returns that begin at odd addresses
    .equ G_NVR, 9
    .equ G_MISC, 10

| Appends the text at label and the long at var(a6) in decimal to the
| console line at A1.
    .macro put_number label, var
    lea \label(pc), a0
    bsr.w put_text
    move.l \var(a6), d0
    bsr.w put_dec
    .endm

| Opens the device named at label for update (open_update) and keeps D0,
| the path or the error, in var(a6) too.
    .macro open_path label, var
    lea \label(pc), a0
    bsr.w open_update
    move.l d0, \var(a6)
    .endm

    .text
start:
    lea handler(pc), a0
    os9 F_Icpt
    bsr.w read_seed
    bsr.w setup
    lea LINE(a6), a1
    put_number seed_text, SEED
    put_number skip_text, SKIP
    bsr.w line_end

main_loop:
    addq.l #1, BATCH(a6)
    move.l BATCH(a6), d0
    and.w #3, d0
    bne.s 1f
    bsr.w heartbeat
1:  rnd 6
    move.w d0, d7
2:  move.w d7, -(sp)
    bsr.w one_call
    move.w (sp)+, d7
    dbra d7, 2b
    bsr.w wait_fields
    bra.s main_loop

| "soak: batch N calls C signals G".
heartbeat:
    lea LINE(a6), a1
    put_number batch_text, BATCH
    put_number calls_text, CALLS
    put_number signals_text, SIGNALS
    bra.w line_end

| Sleeps until the tick count has moved on by 2 to 6 ticks of 40,000
| instructions: at least one field ends on the way. Signals end a sleep
| early; the loop sleeps again.
wait_fields:
    rnd 3
    addq.l #1, d0
    add.l d0, d0
    move.l d0, d6
    bsr.w ticks
    add.l d2, d6
1:  moveq #1, d0
    os9 F_Sleep
    bsr.w ticks
    cmp.l d6, d2
    blo.s 1b
    rts

| D2 = the tick count (F$SetSys read of a global other than the rate).
ticks:
    move.l #0x10, d0
    move.l #0x80000004, d1
    os9 F_SetSys
    rts

| One random call of a group that is not left out.
one_call:
    move.l ARENA(a6), a5
    rnd (op_groups_end-op_groups)/2
    add.w d0, d0
    lea op_groups(pc), a0
    move.w (a0,d0.w), d1
    move.l SKIP(a6), d2
    btst d1, d2
    bne.s 1f
    lea op_table(pc), a0
    move.w (a0,d0.w), d1
    jsr (a0,d1.w)
    addq.l #1, CALLS(a6)
1:  rts

op_table:
    .word op_dc-op_table, op_dc-op_table, op_gc-op_table, op_ptr-op_table
    .word op_sm_creat-op_table, op_sm_out-op_table, op_sm_out-op_table, op_sm_misc-op_table
    .word op_open-op_table, op_open-op_table, op_dup-op_table, op_close-op_table
    .word op_play-op_table, op_play-op_table, op_recycle-op_table, op_recycle-op_table
    .word op_cd_misc-op_table, op_read-op_table
    .word op_mv-op_table, op_mv-op_table, op_ma-op_table, op_ma-op_table
    .word op_fork-op_table, op_wait-op_table
    .word op_signal-op_table, op_signal-op_table
    .word op_mem-op_table, op_mem-op_table, op_mem_return-op_table, op_mem_return-op_table
    .word op_nvr-op_table, op_misc-op_table
op_groups:
    .word G_VIDEO, G_VIDEO, G_VIDEO, G_VIDEO
    .word G_SOUND, G_SOUND, G_SOUND, G_SOUND
    .word G_PATHS, G_PATHS, G_PATHS, G_PATHS
    .word G_PLAY, G_PLAY, G_PLAY, G_PLAY
    .word G_PLAY, G_PATHS
    .word G_MPEG, G_MPEG, G_MPEG, G_MPEG
    .word G_FORK, G_FORK
    .word G_SIGNALS, G_SIGNALS
    .word G_MEMORY, G_MEMORY, G_MEMORY, G_MEMORY
    .word G_NVR, G_MISC
op_groups_end:

| The intercept handler: counts the signal and returns; it calls nothing
| that could take another signal before its F$RTE.
handler:
    addq.l #1, SIGNALS(a6)
    move.l d1, LASTSIG(a6)
    os9 F_RTE

| ---- start ----

| SEED and SKIP from the NVR file soak_seed; seed 1 without it. The random
| source starts from the seed mixed with a constant, never 0.
read_seed:
    moveq #1, d0
    move.l d0, SEED(a6)
    clr.l SKIP(a6)
    lea NVRBUF(a6), a0
    moveq #NVRBUF_SIZE/4-1, d1
1:  clr.l (a0)+
    dbra d1, 1b
    lea seed_name(pc), a0
    moveq #1, d0
    os9 I_Open
    bcs.s 3f
    move.l d0, d7
    lea NVRBUF(a6), a0
    moveq #NVRBUF_SIZE-1, d1
    os9 I_Read
    move.l d7, d0
    os9 I_Close
    lea NVRBUF(a6), a0
    bsr.w read_number
    move.l d0, SEED(a6)
    bsr.w read_number
    move.l d0, SKIP(a6)
3:  move.l SEED(a6), d0
    eor.l #0x9E3779B9, d0
    bne.s 4f
    moveq #1, d0
4:  move.l d0, RNG(a6)
    moveq #7, d7                    | stir the first numbers
5:  bsr.w random
    dbra d7, 5b
    rts

| D0 = the decimal number at A0 after any blanks (0 when none); A0 ends
| after its digits.
read_number:
    moveq #0, d0
    moveq #0, d1
1:  cmp.b #0x20, (a0)
    bne.s 2f
    addq.l #1, a0
    bra.s 1b
2:  move.b (a0), d1
    sub.b #0x30, d1
    cmp.b #9, d1
    bhi.s 3f
    addq.l #1, a0
    move.l d0, d2                   | d0 x 10 + digit
    lsl.l #3, d0
    add.l d2, d0
    add.l d2, d0
    add.l d1, d0
    bra.s 2b
3:  rts

| The arena with random scratch bytes, the paths, a display whose planes
| are off over the FMV plane, the path pool, the lists and a first play.
setup:
    move.l #ARENA_SIZE, d0
    os9 F_SRqMem
    bcc.s 1f
    moveq #1, d1
    os9 F_Exit                      | no arena: the soak cannot start
1:  move.l a2, ARENA(a6)
    move.l a2, a5
    move.l a2, a0
    move.w #SCRATCH_SIZE/4-1, d7
2:  bsr.w random
    move.l d0, (a0)+
    dbra d7, 2b

    open_path vid_name, VPATH
    open_path ptr_name, PPATH
    open_path ap_name, APATH
    open_path mv_name, MVPATH
    move.l #MV_OPEN, d1
    os9 I_GetStt
    open_path ma_name, MAPATH
    move.l #MA_OPEN, d1
    os9 I_GetStt
    lea rtf_name(pc), a0
    moveq #1, d0
    os9 I_Open
    move.l d0, CDPATH(a6)

    moveq #0, d3                    | an FCT for plane A, executed
    moveq #(fct_end-fct)/4, d4
    moveq #0, d5
    moveq #0, d2
    bsr.w dc_call
    bcs.s 3f
    move.l d0, d3
    move.l d0, d6
    moveq #0, d4
    moveq #(fct_end-fct)/4, d5
    lea fct(pc), a0
    moveq #2, d2
    bsr.w dc_call
    move.l d6, d3
    moveq #0, d4
    moveq #14, d2
    bsr.w dc_call

3:  lea POOL(a6), a0
    moveq #POOL_SIZE-1, d1
4:  move.l #-1, (a0)+
    dbra d1, 4b
    lea BLOCKS(a6), a0
    moveq #BLOCK_SIZE*BLOCK_COUNT/4-1, d1
5:  clr.l (a0)+
    dbra d1, 5b
    bsr.w rewire

    move.l MVPATH(a6), d0           | the first plays: MPEG video and
    move.l #0xF812, d3              | sound on lists 0 and 2, the CD play
    move.l #0x113, d1               | on every channel of the disc
    os9 I_SetStt
    move.l #0x10E, d1
    move.l a5, a1
    add.l #A_PCL, a1
    move.l a5, a4
    add.l #A_STATUS, a4
    os9 I_SetStt
    move.l #0x112, d1
    os9 I_SetStt
    move.l MAPATH(a6), d0
    move.l #0x124, d1
    move.l a5, a1
    add.l #A_PCL+2*PCL_STRIDE, a1
    move.l a5, a4
    add.l #A_STATUS+16, a4
    move.l MVPATH(a6), d6
    os9 I_SetStt
    move.l a5, a0
    add.l #A_PCB, a0
    clr.w PCB_STATUS(a0)
    move.w #0x601, PCB_SIG(a0)
    move.l #1000, PCB_REC(a0)
    move.l #0xFF, PCB_CHAN(a0)
    move.w #0x0001, PCB_ACHAN(a0)
    move.l a5, d0
    add.l #A_CIL, d0
    move.l d0, PCB_VIDEO(a0)
    add.l #0x80, d0
    move.l d0, PCB_AUDIO(a0)
    add.l #0x80, d0
    move.l d0, PCB_DATA(a0)
    move.l CDPATH(a6), d0
    move.l #SS_PLAY, d1
    os9 I_SetStt
    rts

| Opens the device named at A0 for update; D0 = the path (or the error).
open_update:
    moveq #3, d0
    os9 I_Open
    rts

| D2.w the DC function on the display path; the carry tells the answer.
dc_call:
    move.l VPATH(a6), d0
    move.l #SS_DC, d1
    os9 I_SetStt
    rts

| Every list: a buffer of its own (or none), a capacity of 0 to 4
| sectors, a signal or none, and a next list that is itself, the one
| after, its pair, any list or none; every entry of the four channel
| index lists names a list or none.
rewire:
    move.l a5, a0
    add.l #A_PCL, a0
    moveq #0, d7
1:  move.l a0, a1                   | the list itself
    rnd 8
    move.b d0, d1
    moveq #0, d0
    tst.b d1
    bne.s 2f
    moveq #1, d0                    | one in eight starts full
2:  move.b d0, PCL_CTRL(a0)
    bsr.w random
    move.b d0, PCL_SM(a0)
    lsr.w #8, d0
    move.b d0, PCL_CI(a0)
    rnd 3
    tst.w d0
    beq.s 3f
    move.w d7, d0
    add.w #0x700, d0
3:  move.w d0, PCL_SIG(a0)
    rnd 6
    add.w d0, d0
    move.w nxt_kinds(pc,d0.w), d0
    jmp nxt_kinds(pc,d0.w)
nxt_kinds:
    .word 10f-nxt_kinds, 11f-nxt_kinds, 12f-nxt_kinds, 13f-nxt_kinds, 14f-nxt_kinds, 15f-nxt_kinds
10: move.l a1, d0                   | itself
    bra.s 19f
11: move.w d7, d0                   | the one after, last to first
    addq.w #1, d0
    and.w #PCL_COUNT-1, d0
    bra.s 18f
12: move.w d7, d0                   | its pair
    eor.w #1, d0
    bra.s 18f
13: rnd PCL_COUNT                   | any list
    bra.s 18f
14: moveq #0, d0                    | none
    bra.s 19f
15: move.w d7, d0                   | the one after, as a ring of four
    addq.w #1, d0
    and.w #3, d0
    move.w d7, d1
    and.w #~3, d1
    or.w d1, d0
18: bsr.w pcl_address
19: move.l d0, PCL_NXT(a0)
    rnd 6
    moveq #0, d1
    tst.w d0
    beq.s 20f
    move.w d7, d1
    mulu #BUF_STRIDE, d1
    add.l a5, d1
    add.l #A_BUF, d1
20: move.l d1, PCL_BUF(a0)
    rnd 5
    move.l d0, PCL_SZ(a0)
    clr.l PCL_CNT(a0)
    lea PCL_STRIDE(a0), a0
    addq.w #1, d7
    cmp.w #PCL_COUNT, d7
    bne.w 1b

    move.l a5, a0                   | the four lists of 32 channels
    add.l #A_CIL, a0
    move.w #4*32-1, d7
21: moveq #0, d0
    move.w d7, d1
    and.w #31, d1
    cmp.w #8, d1                    | channels above 7 mostly none
    blo.s 22f
    rnd 8
    tst.w d0
    beq.s 22f
    moveq #0, d0
    bra.s 23f
22: rnd 5
    tst.w d0
    beq.s 23f
    rnd PCL_COUNT
    bsr.w pcl_address
23: move.l d0, (a0)+
    dbra d7, 21b
    rts

| D0 = the address of list D0.w.
pcl_address:
    and.l #PCL_COUNT-1, d0
    lsl.l #5, d0
    add.l a5, d0
    add.l #A_PCL, d0
    rts

| ---- video: display control, graphics cursor, pointer ----

op_dc:
    rnd 32
    move.l d0, d2
    bsr.w dc_args
    move.l a5, a0
    rnd 8
    tst.w d0
    bne.s 1f
    cmp.w #3, d2                    | one FCT word read back by GetStt
    bne.s 1f
    move.l VPATH(a6), d0
    move.l #SS_DC, d1
    os9 I_GetStt
    rts
1:  bra.w dc_call

| D3-D7 for DC function D2: table ids around their ranges, indexes and
| counts around the tables' sizes, words of any value.
dc_args:
    rnd 70
    subq.l #2, d0
    move.l d0, d3
    rnd 800
    sub.l #100, d0
    move.l d0, d4
    rnd 700
    sub.l #50, d0
    move.l d0, d5
    rnd 300
    subq.l #5, d0
    move.l d0, d6
    rnd 18
    subq.l #2, d0
    move.l d0, d7
    cmp.w #0, d2
    bne.s 1f
    rnd 2                           | DC_CrFCT
    move.l d0, d3
    rnd 700
    subq.l #5, d0
    move.l d0, d4
    bsr.w random
    move.l d0, d5
    rts
1:  cmp.w #6, d2
    bne.s 2f
    rnd 2                           | DC_CrLCT
    move.l d0, d3
    rnd 600
    subq.l #5, d0
    move.l d0, d4
    rnd 3
    move.l d0, d5
    rts
2:  cmp.w #4, d2
    bne.s 3f
    bsr.w hostile                   | one FCT word
    move.l d0, d5
    rts
3:  cmp.w #10, d2
    bne.s 4f
    rnd 12                          | one LCT word
    subq.l #2, d0
    move.l d0, d5
    bsr.w hostile
    move.l d0, d6
    rts
4:  cmp.w #9, d2
    bne.s 5f
    rnd 12
    subq.l #2, d0
    move.l d0, d5
    rts
5:  cmp.w #7, d2                    | LCT blocks: 7, 8, 27, 28
    beq.s 6f
    cmp.w #8, d2
    beq.s 6f
    cmp.w #27, d2
    beq.s 6f
    cmp.w #28, d2
    bne.s 7f
6:  rnd 700
    sub.l #100, d0
    move.l d0, d4
    rnd 12
    subq.l #2, d0
    move.l d0, d5
    rts
7:  cmp.w #17, d2
    bne.s 8f
    moveq #0, d3                    | the line signal
    rnd 4
    tst.w d0
    beq.s 71f
    rnd 16
    add.w #0x300, d0
    move.l d0, d3
71: rts
8:  cmp.w #14, d2
    bne.s 9f
    rnd 34                          | DC_Exec
    subq.l #1, d0
    move.l d0, d3
    rnd 34
    subq.l #1, d0
    move.l d0, d4
    rts
9:  cmp.w #13, d2
    bne.s 10f
    rnd 66
    subq.l #1, d0
    move.l d0, d5
10: rts

op_gc:
    rnd 10
    move.l d0, d2
    bsr.w hostile
    move.l d0, d3
    bsr.w hostile
    move.l d0, d4
    bsr.w hostile
    move.l d0, d5
    move.l a5, a0
    move.l VPATH(a6), d0
    move.l #SS_GC, d1
    os9 I_SetStt
    rts

op_ptr:
    move.l a5, a0
    bsr.w hostile
    move.l d0, d3
    rnd 7
    move.l d0, d2
    cmp.w #1, d2
    bne.s 1f
    rnd 8                           | the pointer signal
    add.w #0x400, d0
    move.l d0, d3
1:  move.l VPATH(a6), d0
    move.l d0, d4
    rnd 2
    tst.w d0
    beq.s 2f
    move.l PPATH(a6), d4
2:  rnd 4
    move.w d0, d1
    move.l d4, d0
    cmp.w #1, d1
    beq.s 3f
    cmp.w #2, d1
    beq.s 4f
    move.l #SS_PT, d1               | the set functions
    os9 I_SetStt
    rts
3:  rnd 3                           | the status
    move.l d0, d2
    move.l d4, d0
    move.l #SS_PT, d1
    os9 I_GetStt
    rts
4:  rnd 0x100                       | any other code on the pointer
    move.l d0, d1
    move.l PPATH(a6), d0
    os9 I_SetStt
    rts

| ---- sound maps ----

| SM_Creat of 0 to 65,535 groups of any coding, on the audio path or on
| the CD path; the first groups are filled with random bytes.
op_sm_creat:
    bsr.w random
    moveq #0, d3
    move.b d0, d3
    rnd 256                         | the largest maps are rare: a voice
    move.l #65535, d4               | stays in every state once decoded
    tst.w d0
    beq.s 2f
    move.l #16384, d4
    cmp.w #1, d0
    beq.s 2f
    moveq #0, d4
    cmp.w #24, d0
    blo.s 2f
    moveq #1, d4
    cmp.w #48, d0
    blo.s 2f
    move.l #64, d1
    cmp.w #150, d0
    blo.s 1f
    move.l #512, d1
1:  move.l d1, d0
    bsr.w random_below
    move.l d0, d4
2:  moveq #0, d2
    bsr.w sound_path
    move.l #SS_SM, d1
    os9 I_SetStt
    bcs.s 9f
    move.l d4, d7                   | at most 4 groups filled
    cmp.l #4, d7
    bls.s 3f
    moveq #4, d7
3:  lsl.w #5, d7                    | long words
    bra.s 5f
4:  bsr.w random
    move.l d0, (a0)+
5:  dbra d7, 4b
9:  rts

| D0 = the audio path, or one time in four the CD path (which passes
| the sound codes on).
sound_path:
    rnd 4
    tst.w d0
    beq.s 1f
    move.l APATH(a6), d0
    rts
1:  move.l CDPATH(a6), d0
    rts

| A0 = 0 or a status block of the arena whose signal word is 0 or a
| signal of the 0x500 range.
status_block:
    rnd 3
    move.l #0, a0
    tst.w d0
    beq.s 2f
    rnd 16
    lsl.w #4, d0
    move.l a5, a0
    add.l #A_STATUS, a0
    add.w d0, a0
    bsr.w random
    move.w d0, (a0)
    moveq #0, d1
    rnd 2
    tst.w d0
    beq.s 1f
    rnd 8
    add.w #0x500, d0
    move.w d0, d1
1:  move.w d1, 2(a0)
2:  rts

op_sm_out:
    bsr.w status_block
    rnd 34
    move.l d0, d3
    moveq #1, d2
    bsr.w sound_path
    move.l #SS_SM, d1
    os9 I_SetStt
    rts

op_sm_misc:
    move.l a5, a0
    rnd 34
    move.l d0, d3
    rnd 11
    add.w d0, d0
    move.w 1f(pc,d0.w), d0
    jmp 1f(pc,d0.w)
1:  .word 10f-1b, 11f-1b, 12f-1b, 13f-1b, 14f-1b, 15f-1b, 16f-1b, 17f-1b, 18f-1b, 19f-1b, 20f-1b
10: moveq #2, d2                    | stop
    bra.s 30f
11: moveq #3, d2                    | release
    bra.s 30f
12: move.l #SS_ABORT, d1            | stop, as 0x31
    bra.s 31f
13: rnd 7                           | 0x33 to 0x39: nothing
    add.w #0x33, d0
    move.l d0, d1
    bra.s 31f
14: rnd 8                           | unknown map functions
    addq.w #4, d0
    move.l d0, d2
    bra.s 30f
15: rnd 4
    move.l d0, d2
    move.l #SS_SD, d1
    bra.s 31f
16: bsr.w random                    | SC_Atten
    move.l d0, d3
    move.l #SS_ATTEN, d1
    bra.s 31f
17: moveq #0, d2                    | the header of a map
    move.l #SS_SM, d1
    bra.s 32f
18: moveq #1, d2                    | the position
    move.l #SS_SM, d1
    bra.s 32f
19: rnd 0x100                       | any other code on the audio path
    move.l d0, d1
    move.l APATH(a6), d0
    os9 I_SetStt
    rts
20: rnd 0x100
    move.l d0, d1
    move.l APATH(a6), d0
    os9 I_GetStt
    rts
30: move.l #SS_SM, d1
31: move.l d1, d4
    bsr.w sound_path
    move.l d4, d1
    os9 I_SetStt
    rts
32: move.l d1, d4
    bsr.w sound_path
    move.l d4, d1
    os9 I_GetStt
    rts

| ---- paths ----

| D0 = a pool slot (0-15) after closing the path it held.
pool_slot_free:
    rnd POOL_SIZE
    move.l d0, -(sp)
    lsl.w #2, d0
    lea POOL(a6), a0
    move.l (a0,d0.w), d1
    bmi.s 1f
    move.l #-1, (a0,d0.w)
    move.l d1, d0
    os9 I_Close
1:  move.l (sp)+, d0
    rts

| D0 = the path of a random pool slot (-1 for none).
pool_path:
    rnd POOL_SIZE
    lsl.w #2, d0
    lea POOL(a6), a0
    move.l (a0,d0.w), d0
    rts

| Stores D1 (a path, or -1) in pool slot D0.
pool_store:
    lsl.w #2, d0
    lea POOL(a6), a0
    move.l d1, (a0,d0.w)
    rts

| I$Open or I$Create of a name from the list, in any mode, into the pool.
op_open:
    bsr.w pool_slot_free
    move.l d0, d7
    rnd (names_end-names)/2
    add.w d0, d0
    lea names(pc), a0
    add.w (a0,d0.w), a0
    rnd 0x100
    move.l d0, d6
    rnd 6
    move.w d0, d1
    move.l d6, d0
    tst.w d1
    beq.s 1f
    os9 I_Open
    bra.s 2f
1:  os9 I_Create
2:  bcc.s 3f
    moveq #-1, d0
3:  move.l d0, d1
    move.l d7, d0
    bra.s pool_store

| I$Dup of a pool path or of any number below 48, into the pool.
op_dup:
    bsr.w pool_slot_free
    move.l d0, d7
    bsr.w pool_path
    move.l d0, d6
    rnd 6
    tst.w d0
    bne.s 1f
    rnd 48
    move.l d0, d6
1:  move.l d6, d0
    os9 I_Dup
    bcc.s 2f
    moveq #-1, d0
2:  move.l d0, d1
    move.l d7, d0
    bra.w pool_store

| I$Close of a pool path, of a console path or of a number of 32 or more;
| the paths opened at the start stay open.
op_close:
    rnd 6
    tst.w d0
    beq.s 1f
    bsr.w pool_slot_free
    rts
1:  rnd 3
    tst.w d0
    beq.s 2f
    rnd 3
    os9 I_Close
    rts
2:  rnd 0x100
    add.w #32, d0
    os9 I_Close
    rts

| I$Read, I$ReadLn, I$Seek and I$Write on the CD path or a pool path.
op_read:
    bsr.w pool_path
    move.l d0, d7
    rnd 3
    tst.w d0
    bne.s 1f
    move.l CDPATH(a6), d7
1:  move.l a5, a0
    rnd 5
    move.w d0, d6
    beq.s 5f
    cmp.w #1, d6
    beq.s 6f
    move.l #8193, d0                | reads of at most 8 KiB
    bsr.w random_below
    move.l d0, d1
    move.l d7, d0
    cmp.w #2, d6
    beq.s 2f
    os9 I_Read
    rts
2:  os9 I_ReadLn
    rts
5:  rnd 0x400                       | a seek, mostly near the start
    move.l d0, d1
    rnd 8
    tst.w d0
    bne.s 51f
    bsr.w hostile
    move.l d0, d1
51: move.l d7, d0
    os9 I_Seek
    rts
6:  lea write_text(pc), a0          | a few bytes of text
    rnd write_text_end-write_text
    move.l d0, d1
    move.l d7, d0
    os9 I_WritLn
    rts

| ---- real-time play ----

| SS_Play on the CD path or a pool path with one of the two PCBs, after a
| seek and, half the time, new lists; the record count, the channel
| masks and the lists are hostile.
op_play:
    rnd 2
    tst.w d0
    beq.s 1f
    bsr.w rewire
1:  rnd 2
    lsl.w #6, d0
    move.l a5, a0
    add.l #A_PCB, a0
    add.w d0, a0
    bsr.w random
    move.w d0, PCB_STATUS(a0)
    moveq #0, d1
    rnd 3
    tst.w d0
    beq.s 2f
    rnd 8
    add.w #0x600, d0
    move.w d0, d1
2:  move.w d1, PCB_SIG(a0)
    rnd 8
    add.w d0, d0
    add.w d0, d0
    move.l rec_values(pc,d0.w), d1
    bpl.s 3f
    cmp.l #-2, d1
    bne.s 3f
    rnd 40
    addq.l #1, d0
    move.l d0, d1
3:  move.l d1, PCB_REC(a0)
    bra.s 4f
rec_values:
    .long 0, 1, 2, -1, -2, -2, -2, -2
4:  rnd 4
    move.l #0xFFFFFFFF, d1
    cmp.w #1, d0
    beq.s 5f
    move.l #0x1F, d1
    cmp.w #2, d0
    beq.s 5f
    bsr.w random
    move.l d0, d1
    rnd 2
    tst.w d0
    bne.s 5f
    and.l #0xFF, d1
5:  move.l d1, PCB_CHAN(a0)
    rnd 3
    moveq #0, d1
    tst.w d0
    beq.s 6f
    moveq #3, d1
    cmp.w #1, d0
    beq.s 6f
    bsr.w random
    move.w d0, d1
6:  move.w d1, PCB_ACHAN(a0)
    moveq #2, d7                    | video, audio and data lists
    lea PCB_VIDEO(a0), a1
7:  moveq #0, d1
    rnd 6
    tst.w d0
    beq.s 8f
    rnd 4
    lsl.l #7, d0
    add.l a5, d0
    add.l #A_CIL, d0
    move.l d0, d1
8:  move.l d1, (a1)+
    dbra d7, 7b

    move.l a0, a4
    bsr.w play_path
    move.l d0, d7
    rnd 4                           | a seek first
    moveq #0, d2
    tst.w d0
    beq.s 9f
    rnd 300
    move.l d0, d2
    moveq #11, d1
    lsl.l d1, d2
    rnd 8
    tst.w d0
    bne.s 9f
    bsr.w hostile
    move.l d0, d2
9:  move.l d7, d0
    move.l #SS_SEEK, d1
    os9 I_SetStt
    move.l a4, a0
    move.l d7, d0
    move.l #SS_PLAY, d1
    os9 I_SetStt
    rts

| D0 = the CD path, or one time in four a pool path (of any type).
play_path:
    rnd 4
    tst.w d0
    beq.s 1f
    move.l CDPATH(a6), d0
    rts
1:  bra.w pool_path

| The game takes full lists back: one to 16 lists become empty.
op_recycle:
    rnd 16
    move.w d0, d7
1:  rnd PCL_COUNT
    bsr.w pcl_address
    move.l d0, a0
    clr.b PCL_CTRL(a0)
    clr.l PCL_CNT(a0)
    dbra d7, 1b
    rts

| SS_Abort, the ignored set-status codes and the get-status codes of a CD
| path (A0 at the scratch area for what they write).
op_cd_misc:
    bsr.w play_path
    move.l d0, d7
    move.l a5, a0
    rnd 6
    tst.w d0
    bne.s 1f
    moveq #0, d2
    rnd 5
    lea cd_get_codes(pc), a1
    add.w d0, d0
    move.w (a1,d0.w), d1
    move.l d7, d0
    os9 I_GetStt
    rts
1:  rnd 6
    lea cd_set_codes(pc), a1
    add.w d0, d0
    move.w (a1,d0.w), d1
    move.l d7, d0
    os9 I_SetStt
    rts
cd_get_codes:
    .word 2, 5, 6, 0x3B, 0x77
cd_set_codes:
    .word SS_ABORT, SS_ABORT, SS_ABORT, 0x33, 0x36, 0x77

| ---- MPEG ----

op_mv:
    bsr.w hostile
    move.l d0, d3
    bsr.w hostile
    move.l d0, d4
    bsr.w hostile
    move.l d0, d5
    bsr.w hostile
    move.l d0, d7
    move.l a5, a0
    rnd 6
    tst.w d0
    bne.s 2f
    rnd 4                           | get-status: open, info, others
    add.w d0, d0
    move.w mv_get_codes(pc,d0.w), d1
    move.l MVPATH(a6), d0
    os9 I_GetStt
    rts
mv_get_codes:
    .word 0x130, 0x131, 0x138, 0x177
2:  rnd (mv_codes_end-mv_codes)/2
    add.w d0, d0
    move.w mv_codes(pc,d0.w), d1
    bra.s 3f
mv_codes:
    .word 0x100, 0x101, 0x103, 0x107, 0x10C, 0x10E, 0x10E, 0x10E, 0x10F, 0x110, 0x111
    .word 0x112, 0x112, 0x113, 0x113, 0x114, 0x102
mv_codes_end:
3:  move.l d1, d6
    cmp.w #0x113, d1
    bne.s 4f
    rnd 3
    tst.w d0
    beq.s 4f
    bsr.w random                    | events with a signal base
    or.w #0xF800, d0
    move.l d0, d3
4:  bsr.w mpeg_play_args
    bsr.w hostile
    exg d0, d6
    move.l d0, d1
    rnd 8
    tst.w d0
    bne.s 5f
    move.l MAPATH(a6), d0           | video codes on the sound path
    bra.s 6f
5:  move.l MVPATH(a6), d0
6:  os9 I_SetStt
    rts

| A1 = a list of the arena or 0, A4 = a status word of the arena or 0.
mpeg_play_args:
    move.l #0, a1
    rnd 5
    tst.w d0
    beq.s 1f
    rnd PCL_COUNT
    bsr.w pcl_address
    move.l d0, a1
1:  move.l #0, a4
    rnd 3
    tst.w d0
    beq.s 2f
    rnd 16
    lsl.w #4, d0
    add.l a5, d0
    add.l #A_STATUS+8, d0
    move.l d0, a4
2:  rts

op_ma:
    bsr.w hostile
    move.l d0, d3
    bsr.w hostile
    move.l d0, d7
    move.l a5, a0
    rnd 4                           | D6: the video path or another
    add.w d0, d0
    move.w 1f(pc,d0.w), d0
    jmp 1f(pc,d0.w)
1:  .word 10f-1b, 11f-1b, 12f-1b, 13f-1b
10: moveq #-1, d6
    bra.s 2f
11: move.l MVPATH(a6), d6
    bra.s 2f
12: rnd 40
    move.l d0, d6
    bra.s 2f
13: bsr.w hostile
    move.l d0, d6
2:  rnd 6
    tst.w d0
    bne.s 3f
    move.l #MA_OPEN, d1             | get-status: open or another
    rnd 2
    tst.w d0
    beq.s 21f
    move.l #0x131, d1
21: move.l MAPATH(a6), d0
    os9 I_GetStt
    rts
3:  rnd (ma_codes_end-ma_codes)/2
    add.w d0, d0
    move.w ma_codes(pc,d0.w), d5
    bsr.w mpeg_play_args
    move.l d5, d1
    move.l MAPATH(a6), d0
    os9 I_SetStt
    rts
ma_codes:
    .word 0x11E, 0x11F, 0x120, 0x124, 0x124, 0x124, 0x125, 0x126, 0x126, 0x121
ma_codes_end:

| ---- processes ----

| F$Fork of the child with its parameters (the paths and a seed) and
| some extra memory, after a request that shows the memory is there;
| most forks are waited for at once.
op_fork:
    rnd 0x4000
    move.l d0, d4
    add.l #0x20000, d0
    os9 F_SRqMem
    bcs.s 9f
    os9 F_SRtMem
    move.l a5, a1
    add.l #A_PARAMS, a1
    move.l VPATH(a6), (a1)
    move.l PPATH(a6), 4(a1)
    move.l APATH(a6), 8(a1)
    move.l CDPATH(a6), 12(a1)
    bsr.w random
    move.l d0, 16(a1)
    move.l MVPATH(a6), 20(a1)
    rnd 4
    add.w d0, d0
    move.w 1f(pc,d0.w), d2
    bra.s 2f
1:  .word 0, 24, 1, 200
2:  move.l d4, d1
    rnd 4
    move.l d0, d3
    lea child_name(pc), a0
    os9 F_Fork
    bcs.s 9f
    move.l d0, CHILD(a6)
    rnd 4
    tst.w d0
    beq.s 9f
    os9 F_Wait
9:  rts

op_wait:
    os9 F_Wait
    rts

| ---- signals and alarms ----

op_signal:
    rnd 8
    add.w d0, d0
    move.w 1f(pc,d0.w), d0
    jmp 1f(pc,d0.w)
1:  .word 10f-1b, 11f-1b, 12f-1b, 12f-1b, 14f-1b, 15f-1b, 16f-1b, 17f-1b
10: rnd 5                           | F$Send to itself, process 1, the
    add.w d0, d0                    | child or nobody
    move.w 2f(pc,d0.w), d0
    jmp 2f(pc,d0.w)
2:  .word 20f-2b, 21f-2b, 22f-2b, 23f-2b, 23f-2b
20: moveq #0, d4
    bra.s 24f
21: moveq #1, d4
    bra.s 24f
22: move.l CHILD(a6), d4
    bra.s 24f
23: rnd 10
    move.l d0, d4
24: rnd 16
    add.w #0x900, d0
    move.l d0, d1
    rnd 4
    tst.w d0
    bne.s 25f
    bsr.w hostile
    move.l d0, d1
25: move.l d4, d0
    os9 F_Send
    rts
11: rnd 4                           | F$SigMask: 0, up, down, 2
    add.w d0, d0
    move.w 3f(pc,d0.w), d1
    os9 F_SigMask
    rts
3:  .word 0, 1, 0xFFFF, 2
12: rnd 5                           | F$Alarm: one-shot, cyclic, others
    add.w d0, d0
    move.w 4f(pc,d0.w), d1
    bra.s 5f
4:  .word 1, 2, 2, 3, 0x8001
5:  rnd 16
    add.w #0xA00, d0
    move.l d0, d2
    cmp.w #2, d1
    beq.s 6f
    bsr.w hostile                   | any time for one-shots
    move.l d0, d3
    rnd 3
    tst.w d0
    bne.s 7f
6:  rnd 40                          | 1 to 40 ticks, or 4 to 259 256ths
    addq.l #1, d0
    move.l d0, d3
    rnd 2
    tst.w d0
    beq.s 7f
    rnd 256
    addq.l #4, d0
    bset #31, d0
    move.l d0, d3
7:  moveq #0, d0
    os9 F_Alarm
    rts
14: rnd 40                          | F$Alarm delete: one id or all
    moveq #0, d1
    os9 F_Alarm
    rts
15: rnd 3                           | F$Sleep of 1 to 3 ticks
    addq.l #1, d0
    os9 F_Sleep
    rts
16: lea handler(pc), a0             | F$Icpt: the handler, or none
    rnd 4
    tst.w d0
    bne.s 8f
    move.l #0, a0
8:  os9 F_Icpt
    rts
17: lea handler(pc), a0
    os9 F_Icpt
    moveq #0, d1
    os9 F_SigMask
    rts

| ---- memory ----

| F$SRqMem or F$SRqCMem of an odd, empty, huge or any size into a free
| block slot; a few bytes of the block are written.
op_mem:
    rnd BLOCK_COUNT
    mulu #BLOCK_SIZE, d0
    lea BLOCKS(a6), a3
    add.w d0, a3
    tst.l (a3)
    bne.w 9f
    rnd 8
    add.w d0, d0
    add.w d0, d0
    move.l 1f(pc,d0.w), d0
    bpl.s 2f
    cmp.l #-2, d0
    bne.s 2f
    move.l #0x10000, d0
    bsr.w random_below
    or.w #1, d0
    bra.s 2f
1:  .long 0, 1, 17, -1, 0xFFFFFFF0, -2, 0x12345, 0x3FFF
2:  move.l d0, d4
    rnd 2
    tst.w d0
    beq.s 3f
    move.l d4, d0
    os9 F_SRqMem
    bra.s 4f
3:  bsr.w random
    move.l d0, d1
    move.l d4, d0
    os9 F_SRqCMem
4:  bcs.s 9f
    move.l a2, (a3)
    move.l a2, d1
    add.l d0, d1
    move.l d1, 4(a3)
    move.l a2, 8(a3)
    move.l SKIP(a6), d1             | the returns begin at an odd offset
    btst #G_ODD, d1                 | unless they are left out
    bne.s 5f
    rnd 16
    add.l d0, 8(a3)
5:  moveq #15, d7
6:  bsr.w random
    move.b d0, (a2)+
    dbra d7, 6b
9:  rts

| F$SRtMem of a piece of a requested block, from where the last piece
| ended, of an odd size (the kernel rounds it up to 16); no byte is
| returned twice. One time in six a return of nothing or of memory
| outside the heap instead.
op_mem_return:
    rnd 6
    tst.w d0
    beq.w 20f
    rnd BLOCK_COUNT
    mulu #BLOCK_SIZE, d0
    lea BLOCKS(a6), a3
    add.w d0, a3
    tst.l (a3)
    beq.w 9f
    move.l 4(a3), d5                | what is left
    sub.l 8(a3), d5
    cmp.l #16, d5
    blo.s 8f
    rnd 6
    add.w d0, d0
    add.w d0, d0
    move.l 1f(pc,d0.w), d4
    bpl.s 2f
    move.l d5, d4                   | the rest, or a random part
    rnd 2
    tst.w d0
    beq.s 2f
    rnd 0x100
    addq.l #1, d0
    move.l d0, d4
    bra.s 2f
1:  .long 1, 15, 17, 16, -1, -1
2:  move.l d4, d3                   | rounded up, as the kernel does
    add.l #15, d3
    and.l #~15, d3
    cmp.l d5, d3
    bls.s 3f
    move.l d5, d4                   | too much: the rest, cut to 16s
    and.l #~15, d4
    move.l d4, d3
3:  move.l 8(a3), a2
    move.l d4, d0
    os9 F_SRtMem
    add.l d3, 8(a3)
    move.l 4(a3), d5
    sub.l 8(a3), d5
    cmp.l #16, d5
    bhs.s 9f
8:  clr.l (a3)                      | the block is used up
9:  rts
20: rnd 4
    move.l SKIP(a6), d1             | outside the heap: odd addresses
    btst #G_ODD, d1
    beq.s 27f
    and.w #1, d0
27: add.w d0, d0
    move.w 21f(pc,d0.w), d0
    jmp 21f(pc,d0.w)
21: .word 22f-21b, 23f-21b, 24f-21b, 25f-21b
22: move.l #0, a2                   | address 0
    bsr.w random
    bra.s 26f
23: move.l a5, a2                   | size 0
    moveq #0, d0
    bra.s 26f
24: move.l #0xF80001, a2            | above the heap
    move.l #0x101, d0
    bra.s 26f
25: move.l #0x11, a2                | below it
    moveq #0x21, d0
26: os9 F_SRtMem
    rts

| ---- NVR files ----

op_nvr:
    lea nvr_name(pc), a0
    lea NAMEBUF(a6), a1
    bsr.w put_text
    rnd 4
    add.b #0x30, d0
    move.b d0, (a1)+
    clr.b (a1)
    lea NAMEBUF(a6), a0
    rnd 6
    add.w d0, d0
    move.w 1f(pc,d0.w), d0
    jmp 1f(pc,d0.w)
1:  .word 10f-1b, 11f-1b, 12f-1b, 13f-1b, 14f-1b, 14f-1b
10: move.l a0, -(sp)                | I$Create into the pool
    bsr.w pool_slot_free
    move.l (sp)+, a0
    move.l d0, d7
    moveq #3, d0
    os9 I_Create
    bcc.s 3f
    moveq #-1, d0
3:  move.l d0, d1
    move.l d7, d0
    bra.w pool_store
11: move.l a0, -(sp)                | I$Open into the pool
    bsr.w pool_slot_free
    move.l (sp)+, a0
    move.l d0, d7
    moveq #3, d0
    os9 I_Open
    bcc.s 4f
    moveq #-1, d0
4:  move.l d0, d1
    move.l d7, d0
    bra.w pool_store
12: os9 I_Delete
    rts
13: bsr.w pool_path                 | the free space and other codes
    move.l d0, d7
    move.l a5, a0
    rnd 4
    add.w d0, d0
    move.w 2f(pc,d0.w), d1
    move.l d7, d0
    os9 I_GetStt
    rts
2:  .word 0x43, 2, 5, 6
14: bra.w op_read

| ---- everything else ----

op_misc:
    move.l a5, a0
    rnd 10
    add.w d0, d0
    move.w 1f(pc,d0.w), d0
    jmp 1f(pc,d0.w)
1:  .word 10f-1b, 11f-1b, 12f-1b, 13f-1b, 14f-1b, 15f-1b, 15f-1b, 16f-1b, 17f-1b, 18f-1b
10: os9 F_Time
    rts
11: bsr.w hostile                   | F$SetSys read or write
    move.l d0, d2
    rnd 0x100
    move.l d0, d4
    rnd 2
    move.l #0x80000004, d1
    tst.w d0
    beq.s 2f
    moveq #4, d1
2:  move.l d4, d0
    os9 F_SetSys
    rts
12: os9 F_ID
    os9 F_SPrior
    os9 F_UnLoad
    os9 F_TLink
    os9 F_UnLink
    os9 F_Mem
    rts
13: lea child_name(pc), a0          | F$Link: the child, a missing name
    rnd 2
    tst.w d0
    beq.s 3f
    lea missing_name(pc), a0
3:  os9 F_Link
    rts
14: lea child_path(pc), a0          | F$Load of the child again
    os9 F_Load
    rts
15: rnd 8                           | a call that does not exist
    mulu #6, d0
    jmp 4f(pc,d0.w)
4:  os9 0x0B
    rts
    os9 0x10
    rts
    os9 0x30
    rts
    os9 0x80
    rts
    os9 0x85
    rts
    os9 0x90
    rts
    os9 0xFF
    rts
    os9 0x10B
    rts
16: rnd 3                           | status of a console path
    move.l d0, d7
    rnd 3
    move.l d0, d1
    move.l d7, d0
    os9 I_GetStt
    rts
17: rnd 40                          | a seek on any number
    move.l d0, d7
    bsr.w hostile
    move.l d0, d1
    move.l d7, d0
    os9 I_Seek
    rts
18: moveq #0, d0                    | a read of standard input
    moveq #16, d1
    os9 I_Read
    rts

    soak_routines

fct:
    .long 0xC0040000                | planes off, the FMV plane behind
    .long 0xC1800808
    .long 0xD8000001                | backdrop blue
fct_end:

| Names that I$Open and I$Create take from: the real-time file under
| three names, a plain file, missing names, NVR files and devices.
names:
    .word n_rtf-names, n_rtf-names, n_rtf-names, n_cd_rtf-names, n_lower-names, n_data-names
    .word n_missing-names, n_nvr1-names, n_nvr-names, n_mv-names, n_ma-names, n_vid-names
    .word n_ptr-names, n_ap-names, n_cd-names, n_cdat-names, n_nil-names, n_kb-names
    .word n_bogus-names, n_mv1-names, n_empty-names
names_end:
n_rtf:
    .asciz "SOAK.RTF"
n_cd_rtf:
    .asciz "/cd/soak.rtf"
n_lower:
    .asciz "soak.rtf"
n_data:
    .asciz "DATA.BIN"
n_missing:
    .asciz "nothere"
n_nvr1:
    .asciz "/nvr/soak_x1"
n_nvr:
    .asciz "/nvr"
n_mv:
    .asciz "/mv"
n_ma:
    .asciz "/ma"
n_vid:
    .asciz "/vid"
n_ptr:
    .asciz "/ptr"
n_ap:
    .asciz "/ap"
n_cd:
    .asciz "/cd"
n_cdat:
    .asciz "cd@"
n_nil:
    .asciz "/nil"
n_kb:
    .asciz "/kb"
n_bogus:
    .asciz "/bogus"
n_mv1:
    .asciz "/mv1"
n_empty:
    .asciz ""

vid_name:
    .asciz "/vid"
ptr_name:
    .asciz "/ptr"
ap_name:
    .asciz "/ap"
mv_name:
    .asciz "/mv"
ma_name:
    .asciz "/ma"
rtf_name:
    .asciz "SOAK.RTF"
seed_name:
    .asciz "/nvr/soak_seed"
child_name:
    .asciz "soak_child"
child_path:
    .asciz "/cd/soak_child"
missing_name:
    .asciz "nothere"
write_text:
    .ascii "soak write\r"
write_text_end:
seed_text:
    .asciz "soak: seed "
skip_text:
    .asciz " skip "
batch_text:
    .asciz "soak: batch "
calls_text:
    .asciz " calls "
signals_text:
    .asciz " signals "
nvr_name:
    .asciz "/nvr/soak_x"                | and a digit, 0 to 3
    .even
