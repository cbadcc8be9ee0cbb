| The link program's initialised data: a code offset and a data offset,
| both relocated when the process starts.
    .long 0x48
    .long 0x10
