| The interpreter's test programs, assembled at 0x2000, below the fixture's
| translated window [0x10000, 0x10080). Tests find each program by its label
| in the symbol list. A program ends with F$Exit, whose test double leaves
| the interpreter; the instruction counts in the comments include it.

        .macro  exit
        trap    #0
        .word   0x0006
        .endm

        .text
        .org    0

| ---- the clock ----

| Six instructions: the clock rises by 6.
straight_line:
        moveq   #1,%d0
        addq.l  #2,%d0
        move.l  %d0,%d1
        add.l   %d1,%d0
        nop
        exit

| A call and return inside the interpreter: 4 instructions.
bsr_interpreted:
        bsr.s   1f
        exit
1:      moveq   #3,%d4
        rts

| ---- deadline exits ----

| Nine rounds of a backward BNE: 1 + 9 x 2 + 1 instructions.
countdown:
        moveq   #9,%d0
countdown_loop:
        subq.l  #1,%d0
        bne.s   countdown_loop
        exit

| A loop whose system call (code 0x0B) may move the deadline.
syscall_loop:
        moveq   #2,%d0
syscall_loop_head:
        trap    #0
        .word   0x000B
        subq.l  #1,%d0
        bne.s   syscall_loop_head
        exit

| A branch to itself.
self_branch:
        bra.s   self_branch

| Taken forward branches: BRA, Bcc, and a DBcc that branches forward.
forward_branches:
        bra.s   1f
        nop
1:      moveq   #0,%d0
        beq.s   2f
        nop
2:      moveq   #1,%d1
        dbra    %d1,3f
        nop
3:      exit

| A DBRA whose counter runs out: it falls through at once.
dbra_runs_out:
        moveq   #0,%d1
dbra_runs_out_loop:
        dbra    %d1,dbra_runs_out_loop
        exit

| A DBEQ whose condition holds: it falls through without counting down.
dbeq_condition_true:
        moveq   #0,%d1
dbeq_loop:
        dbeq    %d1,dbeq_loop
        exit

| A DBRA taken backward three times: 1 + 4 + 1 instructions.
dbra_taken:
        moveq   #3,%d1
dbra_taken_loop:
        dbra    %d1,dbra_taken_loop
        exit

| JMP d16(PC) counts as a branch; JMP (An) does not.
jmp_pc_to_itself:
        jmp     jmp_pc_to_itself(%pc)

jmp_an_target:
        exit
jmp_an_backward:
        lea     jmp_an_target(%pc),%a0
        jmp     (%a0)

| Loops that no branch closes: a JMP (An) to itself, a JMP abs.L to itself,
| and a JSR forward whose callee drops its return address and returns to
| the loop head that the loop pushed (PEA, JSR, ADDQ, RTS).
jmp_an_loop:
        lea     jmp_an_loop_head(%pc),%a0
jmp_an_loop_head:
        jmp     (%a0)

jmp_abs_loop:
        jmp     (jmp_abs_loop).l

jsr_rts_loop:
        pea     jsr_rts_loop(%pc)
        jsr     jsr_rts_callee(%pc)
jsr_rts_callee:
        addq.l  #4,%sp
        rts

| ---- leaving towards the translated window ----

| Calls table_leaf (ADDQ.L #1,D4; RTS: 2 instructions) and goes on.
jsr_translated:
        jsr     0x10030
        moveq   #7,%d2
        exit

| Calls syscall_leaf, whose system call may put the process to sleep.
jsr_translated_syscall:
        jsr     0x10020
        moveq   #7,%d2
        exit

| Calls self_call, which calls back through A0 into interpreted code that
| returns into the window: LEA, JSR, self_call's JSR (A0), MOVEQ, RTS,
| self_call's RTS, MOVEQ and F$Exit, 8 instructions.
jsr_nested:
        lea     nested_callback(%pc),%a0
        jsr     0x10060
        moveq   #7,%d2
        exit
nested_callback:
        moveq   #42,%d3
        rts

jmp_translated:
        jmp     0x10030

rts_from_stack:
        rts

| ---- system calls ----

| System call 0x8A goes on in line.
trap_in_line:
        trap    #0
        .word   0x008A
        moveq   #5,%d2
        exit

| ---- CPU exceptions ----

chk_word:
        chk.w   #10,%d1
        exit

divu_immediate_zero:
        divu.w  #0,%d0
        exit

divs_register:
        divs.w  %d1,%d0
        exit

illegal_instruction:
        nop
        illegal

| ---- operands and memory ----

move_long_from_a0:
        move.l  (%a0),%d0
        exit

move_word_to_a0:
        move.w  %d0,(%a0)
        exit

byte_postincrement_a7:
        move.b  (%a7)+,%d0
        exit

byte_postincrement_a6:
        move.b  (%a6)+,%d0
        exit

byte_predecrement_a7:
        move.b  %d0,-(%a7)
        exit

absolute_word_negative:
        move.b  (0x8000).w,%d0
        exit

index_word:
        move.b  4(%a0,%d1.w),%d0
        exit

index_long:
        move.b  4(%a0,%d1.l),%d0
        exit

pc_relative:
        move.w  pc_relative_data(%pc),%d0
        exit
pc_relative_data:
        .word   0x1234
        .word   0x5678

movea_word:
        movea.w #0x8000,%a3
        exit

movem_push_all:
        movem.l %d0-%d7/%a0-%a6,-(%a7)
        exit

movem_pop_all:
        movem.l (%a7)+,%d0-%d7/%a0-%a6
        exit

movem_push_base:
        movem.l %d0/%a0,-(%a0)
        exit

movem_load_words:
        movem.w (%a0),%d0/%a1
        exit

negx_byte:
        negx.b  %d0
        exit

addx_byte:
        addx.b  %d1,%d0
        exit
