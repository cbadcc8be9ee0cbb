| A loop that never ends: only the runner's instruction limit stops it.

        .text
start:  moveq   #0,d0
1:      addq.l  #1,d0
        bra.s   1b
