; Stand-in main CPU program of the first game's board (file mapped at 0xA0000-0xFFFFF).
; A small demo: a line of text, a player sprite moved by the joystick, a score that grows every
; frame, a sound command on button A (the sound CPU plays an ADPCM sample), a life lost on
; button B and the game-over screen state when the last life goes.
; Everything runs in the end-of-frame interrupt; the main loop only waits for it (a jump to
; itself rather than HLT, which the CPU core reports on every use).
; The program never clears work RAM: the board writes the stage, credits, lives setting and high
; score there before the first instruction runs, and the watcher gives the lives after frame 1.

bits 16
cpu 186

PLAYER_X    equ 0x3000      ; word, sprite x (16 = left edge)
PLAYER_Y    equ 0x3002      ; word, screen line (the picture shows line y on row 255 - y)
PREV_KEYS   equ 0x3004      ; byte, buttons held at the previous frame (1 = held)
SOUND_CMD   equ 0x3005      ; byte, last sound command (odd numbers only)
FRAMES      equ 0x3006      ; word, frames since power-on
DEAD        equ 0x3008      ; byte, 1 once the game is over

LIVES_P1    equ 0x0BD5
SCORE_P1    equ 0x0BF1
SCREEN      equ 0x0CDB

section pad start=0
section code start=0x50000 vstart=0

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x6F00
    ; The first sound command, before the sound CPU first looks at the latch (it plays on changes).
    mov byte [SOUND_CMD], 1
    mov byte [0xD000], 1
    mov word [0x32 * 4], vblank
    mov word [0x32 * 4 + 2], 0xF000
    mov word [PLAYER_X], 120
    mov word [PLAYER_Y], 40
    mov byte [PREV_KEYS], 0
    mov word [FRAMES], 0
    mov byte [DEAD], 0

    ; The text line "VYRDAN DEMO" on text row 29 from column 4 (picture x 16, rows 16-23),
    ; colour 0, read from the table in ROM through CS.
    mov si, title
    mov di, 0xC000 + (29 * 32 + 4) * 2
.text:
    mov al, [cs:si]
    or al, al
    jz .text_done
    xor ah, ah
    mov [di], ax
    inc si
    add di, 2
    jmp .text
.text_done:
    sti
.idle:
    jmp .idle

vblank:
    pusha
    ; The latch is not part of a saved state: say the last command again every frame, first thing,
    ; so that a resumed state and an uninterrupted run look the same to the sound CPU.
    mov al, [SOUND_CMD]
    mov [0xD000], al
    inc word [FRAMES]
    cmp byte [DEAD], 0
    jne .draw

    ; Score: 10 points a frame.
    add word [SCORE_P1], 10
    adc word [SCORE_P1 + 2], 0

    ; Buttons held now (inputs are active low).
    mov al, [0xB000]
    not al
    mov bl, al                  ; bl = held
    mov bh, [PREV_KEYS]
    not bh
    and bh, bl                  ; bh = pressed this frame
    mov [PREV_KEYS], bl

    ; Movement, 2 pixels a frame, kept on screen; up on the picture is a higher screen line.
    mov cx, [PLAYER_X]
    mov dx, [PLAYER_Y]
    test bl, 0x04
    jz .no_left
    cmp cx, 18
    jb .no_left
    sub cx, 2
.no_left:
    test bl, 0x08
    jz .no_right
    cmp cx, 236
    ja .no_right
    add cx, 2
.no_right:
    test bl, 0x02
    jz .no_down
    cmp dx, 2
    jb .no_down
    sub dx, 2
.no_down:
    test bl, 0x01
    jz .no_up
    cmp dx, 238
    ja .no_up
    add dx, 2
.no_up:
    mov [PLAYER_X], cx
    mov [PLAYER_Y], dx

    ; Button A: a new sound command (the sound CPU plays the sample on every change).
    test bh, 0x10
    jz .no_a
    mov al, [SOUND_CMD]
    add al, 2
    mov [SOUND_CMD], al
    mov [0xD000], al
.no_a:
    ; Button B: a life lost; the last one ends the game.
    test bh, 0x20
    jz .draw
    mov al, [LIVES_P1]
    or al, al
    jz .draw
    dec al
    mov [LIVES_P1], al
    jnz .draw
    mov byte [DEAD], 1
    mov byte [SCREEN], 0xFF

.draw:
    ; Sprite entry 0: the player ship (sprite 1, colour 0, second pass).
    mov ax, [PLAYER_X]
    and ax, 0x00FF
    mov [0x7000], ax
    mov word [0x7002], 1
    mov ax, [PLAYER_Y]
    and ax, 0x01FF
    or ax, 0x8000
    mov [0x7004], ax
    popa
    iret

title:
    db "VYRDAN DEMO", 0

section reset start=0x5FFF0 vstart=0xFFF0
    jmp 0xF000:start
    times 16 - ($ - $$) db 0
