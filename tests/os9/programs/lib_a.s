| The first module of the library file.
    moveq #1, d0
    rts
