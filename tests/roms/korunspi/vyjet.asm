; vyjet stand-in program: the game's RAM addresses as offsets from segment 0x2000.
RAM_SEG   equ 0x2000
LEVEL     equ 0x8970
IN_LEVEL  equ 0x8EF6
LIVES1    equ 0x8B89
BOMBS     equ 0x9A84
SCORE1    equ 0x8B28 + 120
GAME_OVER equ 0x8EE4
BACK_PENS equ 0x22800180 ; the back checker in two greens
%include "demo.inc"
