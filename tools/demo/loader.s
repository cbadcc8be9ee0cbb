| cdi_loader, the demo disc's boot module: process 1 at 0x100000. Counts
| its runs in an NVR file, shows the logo through the forked cdi_bumper,
| waits for three alarm signals and one signal it sends itself, loads and
| links cdi_grundholt and chains to it with the run count as parameter.
    .include "demo.inc"
    .equ SIG_ALARM, 0x80
    .equ SIG_SELF, 0x81
    .equ GAME_ADDRESS, 0x104000
    .text
start:
    move.l d0, d7                   | the pid
    say booting
    eq #1, d7, 10
    clr.l SIGNALS(a6)
    clr.l LAST_SIGNAL(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 11

| The run counter: decimal text in /nvr/demo_runs, absent on the first run.
    moveq #0, d6
    lea counter_file(pc), a0
    moveq #1, d0                    | read
    os9 I_Open
    bcs.s count_ready
    move.l d0, d5
    lea NVR_BUFFER(a6), a0
    moveq #NVR_BUFFER_SIZE, d1
    os9 I_Read
    bcs.s count_read                | an empty file ends at once
    move.l d1, d2
    lea NVR_BUFFER(a6), a0
    bsr.w parse_dec
    move.l d0, d6
count_read:
    move.l d5, d0
    os9 I_Close
count_ready:
    addq.l #1, d6
    move.l d6, RUNS(a6)
    lea counter_file(pc), a0
    moveq #2, d0                    | write
    os9 I_Create
    ok 12
    move.l d0, d5
    lea NVR_BUFFER(a6), a1
    move.l d6, d0
    bsr.w put_dec
    lea NVR_BUFFER(a6), a0
    move.l a1, d1
    sub.l a0, d1
    move.l d5, d0
    os9 I_Write
    ok 13
    move.l d5, d0
    os9 I_Close
    lea LINE(a6), a1
    lea run_text(pc), a0
    bsr.w put_text
    move.l d6, d0
    bsr.w put_dec
    bsr.w line_end

| The logo: cdi_bumper, placed at 0xE0000, runs inside the wait.
    lea bumper(pc), a0
    lea logo(pc), a1
    moveq #logo_end - logo, d2      | parameter size, with the NUL
    moveq #0, d1                    | no extra memory
    moveq #3, d3                    | paths
    os9 F_Fork
    ok 14
    move.l d0, d5
    lea LINE(a6), a1
    lea forked_text(pc), a0
    bsr.w put_text
    move.l d5, d0
    bsr.w put_dec
    bsr.w line_end
    os9 F_Wait
    ok 15
    eq d5, d0, 16
    move.l d1, d4
    lea LINE(a6), a1
    lea waited_text(pc), a0
    bsr.w put_text
    move.l d4, d0
    bsr.w put_dec
    bsr.w line_end

| A cyclic alarm every 5 ticks; sleep until three of its signals came.
    moveq #2, d1                    | cyclic
    move.l #SIG_ALARM, d2
    moveq #5, d3
    os9 F_Alarm
    ok 17
    move.l d0, d5
wait_alarms:
    moveq #0, d0
    os9 F_Sleep
    cmp.l #3, SIGNALS(a6)
    blo.s wait_alarms
    move.l d5, d0
    moveq #0, d1                    | delete it
    os9 F_Alarm
    ok 18
    eq #SIG_ALARM, LAST_SIGNAL(a6), 19
    lea LINE(a6), a1
    lea alarms_text(pc), a0
    bsr.w put_text
    move.l SIGNALS(a6), d0
    bsr.w put_dec
    bsr.w line_end

| A signal to itself, taken at once.
    moveq #0, d0
    move.l #SIG_SELF, d1
    os9 F_Send
    ok 20
    eq #SIG_SELF, LAST_SIGNAL(a6), 21
    eq #4, SIGNALS(a6), 22
    say self_text

| The game: loaded to its place, linked, then chained to.
    lea game_path(pc), a0
    os9 F_Load
    ok 23
    move.l a2, d4
    lea game(pc), a0
    os9 F_Link
    ok 24
    eq d4, a2, 25
    eq #GAME_ADDRESS, d4, 26
    lea LINE(a6), a1
    lea loaded_text(pc), a0
    bsr.w put_text
    move.l d4, d0
    bsr.w put_hex6
    bsr.w line_end
    say chain_text
    lea game(pc), a0
    lea RUNS(a6), a1                | the run count is the parameter
    moveq #4, d2
    moveq #0, d1
    moveq #3, d3
    os9 F_Chain
    move.w #27, d1                  | F$Chain does not come back
    bra.w fail

| Counts the signals and keeps the last one.
handler:
    addq.l #1, SIGNALS(a6)
    move.l d1, LAST_SIGNAL(a6)
    os9 F_RTE

| The decimal number in the D2 bytes at A0 into D0, up to the first other
| byte (wrapping at 32 bits).
parse_dec:
    moveq #0, d0
1:  tst.l d2
    beq.s 2f
    moveq #0, d1
    move.b (a0)+, d1
    sub.b #0x30, d1
    cmp.b #9, d1
    bhi.s 2f
    move.l d0, d3
    lsl.l #3, d0
    add.l d3, d0
    add.l d3, d0
    add.l d1, d0
    subq.l #1, d2
    bra.s 1b
2:  rts

    demo_routines

booting:
    .asciz "demo: cdi_loader boots"
run_text:
    .asciz "demo: run "
forked_text:
    .asciz "demo: forked cdi_bumper as pid "
waited_text:
    .asciz "demo: cdi_bumper ended with status "
alarms_text:
    .asciz "demo: alarm signals received: "
self_text:
    .asciz "demo: signal sent to itself and received"
loaded_text:
    .asciz "demo: cdi_grundholt loaded at "
chain_text:
    .asciz "demo: chaining to cdi_grundholt"
counter_file:
    .asciz "/nvr/demo_runs"
bumper:
    .asciz "cdi_bumper"
game_path:
    .asciz "/cd/cdi_grundholt"
game:
    .asciz "cdi_grundholt"
logo:
    .asciz "logo"
logo_end:
    .even
