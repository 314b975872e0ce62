; vyfi2 stand-in program: the game's RAM addresses as offsets from segment 0x2000.
RAM_SEG   equ 0x2000
LEVEL     equ 0x82D4
IN_LEVEL  equ 0x880A
LIVES1    equ 0x84F9
BOMBS     equ 0x84FA
SCORE1    equ 0x8424 + 228
GAME_OVER equ 0x87F8
BACK_PENS equ 0x0114000C ; the back checker in two reds
%include "demo.inc"
