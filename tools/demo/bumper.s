| cdi_bumper, the demo's logo: a forked child at 0xE0000 that runs inside
| its parent's F$Wait. Shows the screen its parameters name, holds it for
| half a second and ends with status 7.
    .include "demo.inc"
    .text
start:
    move.l d0, d7                   | the pid
    lea LINE(a6), a1
    lea shows_text(pc), a0
    bsr.w put_text
    move.l a5, a0                   | the parameters: a NUL-ended name
    bsr.w put_text
    lea as_pid_text(pc), a0
    bsr.w put_text
    move.l d7, d0
    bsr.w put_dec
    bsr.w line_end
    eq #2, d7, 10
    moveq #50, d0                   | half a second
    os9 F_Sleep
    ok 11
    say done_text
    moveq #7, d1
    os9 F_Exit

    demo_routines

shows_text:
    .asciz "demo: cdi_bumper shows the '"
as_pid_text:
    .asciz "' screen as pid "
done_text:
    .asciz "demo: cdi_bumper done"
    .even
