; vyfi stand-in program: the game's RAM addresses as offsets from segment 0x2000.
RAM_SEG   equ 0x2000
LEVEL     equ 0x9B90
IN_LEVEL  equ 0x9D0E
LIVES1    equ 0x9A81
BOMBS     equ 0x8B8A
SCORE1    equ 0x9A44 + 76
GAME_OVER equ 0x9CFC
BACK_PENS equ 0x51003000 ; the back checker in two blues
%include "demo.inc"
