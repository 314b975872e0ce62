; Stand-in Z80 sound program for the sequels' board: drains the command FIFO from the i386.
        org 0
        di
        ld sp, 0x3ff0
loop:   ld a, (0x4009)
        and 2
        jr z, loop
        ld a, (0x4008)
        ld (0x3000), a
        jr loop
