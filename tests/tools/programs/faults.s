| Three entries, each ending in a fault that the runtime reports fatally:
| ILLEGAL at the start, a division by zero at offset 0x10 and an opcode the
| 68000 does not have at offset 0x20.

        .text
start:  illegal

        .org    0x10
        moveq   #0,d1
        divu.w  d1,d0

        .org    0x20
        .word   0xA000
