; Sub CPU stress program for the board benchmark: never halts; every pass rewrites one row of
; background and foreground tiles (64 words, as a scrolling game does) and 16 palette words, then
; works through a block of its own RAM.
bits 16
cpu 186

section pad start=0
section code start=0x30000 vstart=0
start:
    cli
    xor ax, ax
    mov ds, ax
    mov ss, ax
    mov sp, 0x1F00
    mov word [0x32 * 4], irq
    mov word [0x32 * 4 + 2], 0xF000
    sti
    xor bx, bx                  ; rotating offset of the row rewritten
pass:
    mov di, bx
    and di, 0x7C0
    mov cx, 32
.row:
    add word [0x2000 + di], 0x1011
    add word [0x2800 + di], 0x2021
    add di, 2
    loop .row
    mov di, bx
    and di, 0xFE0
    mov cx, 16
.pal:
    add word [0x3000 + di], 0x0123
    add di, 2
    loop .pal
    add bx, 0x40
    mov si, 0x0400
    mov cx, 256
.work:
    mov ax, [si]
    add ax, cx
    xor ax, bx
    mov [si], ax
    add si, 2
    loop .work
    jmp pass
irq:
    iret

section reset start=0x3FFF0 vstart=0xFFF0
    jmp 0xF000:start
    times 16 - ($ - $$) db 0
