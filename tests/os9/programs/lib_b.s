| The second module of the library file: its entry answers in D0.
    move.l #0x600DC0DE, d0
    rts
