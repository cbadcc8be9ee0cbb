| A loop that never ends and that no branch closes: a JMP (A0) to itself.
| Only the runner's instruction limit stops it.

        .text
start:  lea     1f(%pc),%a0
1:      jmp     (%a0)
