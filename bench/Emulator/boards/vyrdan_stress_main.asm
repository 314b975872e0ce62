; Main CPU stress program for the board benchmark: never halts; every pass moves all 512 sprites
; (both passes, all numbered), rewrites a row of text words and the scroll words, and sends a
; sound command.
bits 16
cpu 186

section pad start=0
section code start=0x50000 vstart=0
start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x6F00
    mov word [0x32 * 4], irq
    mov word [0x32 * 4 + 2], 0xF000
    ; The full sprite list: x spread out, colour by entry, sprite numbers 1-256, both passes.
    mov di, 0x7000
    xor cx, cx
.fill:
    mov ax, cx
    imul ax, ax, 7
    and ax, 0x0FFF
    mov [di], ax
    mov ax, cx
    and ax, 0xFF
    inc ax
    mov [di + 2], ax
    mov ax, cx
    imul ax, ax, 13
    and ax, 0x00FF
    or ax, 0xC000
    mov [di + 4], ax
    add di, 8
    inc cx
    cmp cx, 512
    jb .fill
    sti
pass:
    mov si, 0x7000
    mov cx, 512
.sprites:
    inc byte [si]
    add si, 8
    loop .sprites
    mov di, [0x3002]
    add word [0x3002], 64
    and di, 0x7C0
    mov cx, 32
.text:
    inc word [0xC000 + di]
    add di, 2
    loop .text
    inc word [0xD060]
    inc word [0xD062]
    inc word [0xD064]
    dec word [0xD066]
    inc byte [0x3000]
    mov al, [0x3000]
    mov [0xD000], al
    jmp pass
irq:
    iret

section reset start=0x5FFF0 vstart=0xFFF0
    jmp 0xF000:start
    times 16 - ($ - $$) db 0
