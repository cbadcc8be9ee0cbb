| The pointer as a game reads it: the boot module opens /ptr (the pointer
| device of the player's device description) and reads the pointer status
| (I$GetStt SS_PTR, function 0: D0 the buttons, bit 15 always set, D1 x in
| the high word, y in the low word) once per field, and writes a console
| line whenever the position or the buttons differ from the last line's:
|
|   ptr <field>: <x>,<y> b1=<0|1> b2=<0|1>
|
| <field> counts the fields shown so far; field 0 is the reading before the
| first field. The same status read through the video path /vid must agree
| with the pointer path's.
|
| The fields are counted by the line signal: a one-word field control table
| on plane A holds a line-signal instruction, and the signal is armed to
| come at the next one; the intercept handler counts the field and arms it
| again, so it comes once at the end of every field. A tick (F$Sleep 1) is
| 1/100 s, 40,000 instructions, where a field is 66,666: sleeping ticks would
| read some fields once and some twice. The main loop sleeps until a signal
| has been taken, reads, and sleeps again; a field that went by without a
| read ends the program with the check's number.
    .include "demo.inc"
    .equ I_GetStt, 0x8D
    .equ I_SetStt, 0x8E
    .equ SS_PTR, 0x59               | pointer functions
    .equ PT_STATUS, 0
    .equ SS_DC, 0x56                | display control
    .equ DC_CrFCT, 0
    .equ DC_WrFI, 4
    .equ DC_Exec, 14
    .equ DC_SSig, 17
    .equ LINE_SIGNAL, 0x60000000    | the FCT instruction that raises the line signal
    .equ FIELD_SIGNAL, 0x70

| Static data, after demo.inc's.
    .equ PPATH, -0x7D00             | the pointer path
    .equ VPATH, -0x7CFC             | the video path
    .equ FCT, -0x7CF8               | the table's id
    .equ FIELDS, -0x7CF4            | line signals taken, one per field
    .equ SEEN, -0x7CF0              | the field of the last reading
    .equ BUTTONS, -0x7CEC           | the last line's D0 and D1
    .equ POSITION, -0x7CE8
    .text
start:
    lea ptr_name(pc), a0
    moveq #1, d0                    | read
    os9 I_Open
    ok 1
    move.l d0, PPATH(a6)
    lea vid_name(pc), a0
    moveq #3, d0
    os9 I_Open
    ok 2
    move.l d0, VPATH(a6)

    moveq #0, d3                    | plane A, one instruction
    moveq #1, d4
    moveq #0, d5
    moveq #DC_CrFCT, d2
    bsr.w dc_call
    ok 3
    move.l d0, FCT(a6)
    move.l d0, d3
    moveq #0, d4
    move.l #LINE_SIGNAL, d5
    moveq #DC_WrFI, d2
    bsr.w dc_call
    ok 4
    clr.l FIELDS(a6)
    clr.l SEEN(a6)
    lea handler(pc), a0
    os9 F_Icpt
    ok 5
    bsr.w arm
    ok 6
    move.l FCT(a6), d3
    moveq #0, d4                    | plane B runs nothing
    moveq #DC_Exec, d2
    bsr.w dc_call
    ok 7

    bsr.w read_status               | field 0 always has its line
    bra.s 3f
loop:
    moveq #0, d0                    | until a signal
    os9 F_Sleep
    move.l FIELDS(a6), d0
    cmp.l SEEN(a6), d0
    beq.s loop
    move.l SEEN(a6), d1
    addq.l #1, d1
    eq d1, d0, 8                    | no field went by unread
    move.l d0, SEEN(a6)
    bsr.w read_status
    cmp.l BUTTONS(a6), d4
    bne.s 3f
    cmp.l POSITION(a6), d5
    beq.s loop
3:  move.l d4, BUTTONS(a6)
    move.l d5, POSITION(a6)
    bsr.w report
    bra.s loop

| The pointer status in D4 (buttons) and D5 (position), read through /ptr
| and checked against /vid's.
read_status:
    move.l PPATH(a6), d0
    bsr.w ptr_status
    ok 10
    move.l d0, d4
    move.l d1, d5
    move.l VPATH(a6), d0
    bsr.w ptr_status
    ok 11
    eq d4, d0, 12
    eq d5, d1, 13
    and.l #0xFFFFFFFC, d0           | nothing but the valid bit and the buttons
    eq #0x8000, d0, 14
    rts

| I$GetStt SS_PTR, PT_STATUS on path D0.
ptr_status:
    move.l #SS_PTR, d1
    moveq #PT_STATUS, d2
    os9 I_GetStt
    rts

| "ptr <field>: <x>,<y> b1=<b> b2=<b>" for SEEN, D5 and D4.
report:
    lea LINE(a6), a1
    lea ptr_text(pc), a0
    bsr.w put_text
    move.l SEEN(a6), d0
    bsr.w put_dec
    move.b #0x3A, (a1)+             | ': '
    move.b #0x20, (a1)+
    move.l d5, d0
    clr.w d0
    swap d0
    bsr.w put_dec
    move.b #0x2C, (a1)+             | ','
    moveq #0, d0
    move.w d5, d0
    bsr.w put_dec
    lea b1_text(pc), a0
    bsr.w put_text
    moveq #1, d0
    and.l d4, d0
    add.b #0x30, d0
    move.b d0, (a1)+
    lea b2_text(pc), a0
    bsr.w put_text
    move.l d4, d0
    lsr.l #1, d0
    and.l #1, d0
    add.b #0x30, d0
    move.b d0, (a1)+
    bra.w line_end

| The field's line signal: counted, and armed for the next field.
handler:
    cmp.w #FIELD_SIGNAL, d1
    bne.s 9f
    addq.l #1, FIELDS(a6)
    bsr.w arm
    ok 20
9:  os9 F_RTE

| DC_SSig: FIELD_SIGNAL at the next line-signal instruction.
arm:
    move.l #FIELD_SIGNAL, d3
    moveq #0, d4
    moveq #DC_SSig, d2

| Display-control function D2.w on the video path; the carry tells.
dc_call:
    move.l VPATH(a6), d0
    move.l #SS_DC, d1
    os9 I_SetStt
    rts

    demo_routines

ptr_name:
    .asciz "/ptr"
vid_name:
    .asciz "/vid"
ptr_text:
    .asciz "ptr "
b1_text:
    .asciz " b1="
b2_text:
    .asciz " b2="
    .even
