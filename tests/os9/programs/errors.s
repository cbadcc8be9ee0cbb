| The error codes of bad calls: unknown call codes, bad path numbers,
| names nobody answers, a full path table and alarm table, calls without a
| child or a process, names without an end at the top of memory, and
| memory that was never handed out.
    .include "os9.inc"
    .text
start:
    move.l #0x12340000, d1
    os9 0x0B
    err E_UnkSvc, 1
    eq #0x123400D0, d1, 2           | the upper half stays
    os9 0x10B
    err E_UnkSvc, 3
    os9 0x85
    err E_UnkSvc, 4

    moveq #40, d0
    os9 I_Read
    err E_BPNum, 5
    moveq #9, d0
    os9 I_Close                     | a free slot
    err E_BPNum, 6
    moveq #32, d0
    moveq #2, d1
    os9 I_GetStt
    err E_BPNum, 7
    move.l #0xFFFF, d0
    moveq #0, d1
    os9 I_SetStt
    err E_BPNum, 8
    moveq #40, d0
    os9 I_Seek
    err E_BPNum, 9
    moveq #40, d0
    os9 I_Dup
    err E_BPNum, 10
    moveq #40, d0
    os9 I_Write
    err E_BPNum, 11

    lea unknown(pc), a0
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 12
    lea mv1(pc), a0
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 13

    moveq #0, d5                    | the path table holds 29 more paths
fill:
    lea nil(pc), a0
    moveq #1, d0
    os9 I_Open
    bcs.s full
    addq.l #1, d5
    bra.s fill
full:
    err E_PthFul, 14
    eq #29, d5, 15
    moveq #3, d4
empty:
    move.l d4, d0
    os9 I_Close
    ok 16
    addq.l #1, d4
    cmp.l #32, d4
    bne.s empty

    os9 F_Wait
    err E_NoChld, 17
    moveq #77, d0
    moveq #1, d1
    os9 F_Send
    err E_IPrcID, 18
    lea nosuch(pc), a0
    os9 F_Fork
    err E_MNF, 19

    move.l #0x41414141, d0          | "AAAAAAAA" at the top of memory,
    move.l d0, 0xFFFFF8             | "BBBB..." from address 0 on
    move.l d0, 0xFFFFFC
    suba.l a1, a1
    moveq #15, d1
1:  move.l #0x42424242, (a1)+
    dbra d1, 1b
    move.l #0xFFFFFFF8, a0          | a name without an end
    os9 F_Link
    err E_MNF, 20
    move.l #0xFFFFFFF8, a0
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 21
    move.l #0x00FFFFF8, a0
    os9 I_Delete
    err E_PNNF, 22

    move.l #0xFFFFFFF8, d0
    os9 F_SRqMem
    err E_MemFul, 23
    move.l #0x100, d0               | never handed out: nothing happens
    move.l #0x10, a2
    os9 F_SRtMem
    ok 24
    move.l #0x100, d0
    move.l #0xFFFFFF00, a2
    os9 F_SRtMem
    ok 25

    moveq #15, d5                   | 16 alarms, and no 17th
alarms:
    moveq #1, d1
    moveq #1, d2
    move.l #10000, d3
    os9 F_Alarm
    ok 26
    dbra d5, alarms
    moveq #1, d1
    os9 F_Alarm
    err E_MemFul, 27
    moveq #0, d0
    moveq #0, d1
    os9 F_Alarm
    ok 28
    moveq #1, d1
    os9 F_Alarm
    ok 29

    lea devices(pc), a4             | unknown status codes answer E$UnkSvc,
    moveq #1, d7                    | but for set-status on /mv, which succeeds
device:
    move.l a4, a0
    moveq #1, d0
    os9 I_Open
    ok 30
    move.l d0, d4
    move.l a0, a4
    addq.l #1, a4                   | past the 0 byte after the name
    moveq #0x56, d1
    tst.w d7
    beq.s 1f
    os9 I_SetStt
    err E_UnkSvc, 31
    bra.s 2f
1:  os9 I_SetStt                    | the MPEG video driver takes every set-status code
    ok 31
2:
    move.l d4, d0
    moveq #0x59, d1
    os9 I_GetStt
    err E_UnkSvc, 32
    move.l d4, d0
    os9 I_Close
    dbra d7, device
    lea nosuch(pc), a0              | a name that is not on the disc: no CD file
    moveq #1, d0
    os9 I_Open
    err E_PNNF, 33
    lea cdfile(pc), a0              | a file of the disc opens as a CD file
    moveq #1, d0
    os9 I_Open
    ok 34
    os9 I_Close
    ok 35
    program_end

devices:
    .asciz "/ap"
    .asciz "/mv"
cdfile:
    .asciz "os9_errors"
unknown:
    .asciz "/unknown"
mv1:
    .asciz "/mv1"
nil:
    .asciz "/nil"
nosuch:
    .asciz "os9_nosuch"
    .even
