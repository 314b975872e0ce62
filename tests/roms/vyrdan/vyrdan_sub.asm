; Stand-in sub CPU program of the first game's board (file mapped at 0xC0000-0xFFFFF).
; Fills the palette, a checkered background and a green foreground band, then waits (a jump to
; itself rather than HLT, which the CPU core reports on every use).

bits 16
cpu 186

section pad start=0
section code start=0x30000 vstart=0

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x1F00
    mov word [0x32 * 4], frame_irq
    mov word [0x32 * 4 + 2], 0xF000

    ; Palette: (entry, colour word) pairs from the table, ended by 0xFFFF.
    mov si, palette
.pal:
    mov bx, [cs:si]
    cmp bx, 0xFFFF
    je .pal_done
    mov ax, [cs:si + 2]
    shl bx, 1
    mov [0x3000 + bx], ax
    add si, 4
    jmp .pal
.pal_done:

    ; Background: tiles 1 and 2 in a checker of 16 x 16 squares.
    mov di, 0x2000
    xor cx, cx                  ; tile word index
.bg:
    mov ax, cx
    mov bx, cx
    shr bx, 5
    xor ax, bx
    and ax, 1
    inc ax                      ; 1 or 2
    mov [di], ax
    add di, 2
    inc cx
    cmp cx, 1024
    jb .bg

    ; Foreground: tile 3 on bitmap row 1 (screen lines 16-31, picture rows 224-239), every
    ; visible column.
    mov di, 0x2800 + (1 * 32 + 1) * 2
    mov cx, 14
.fg:
    mov word [di], 3
    add di, 2
    loop .fg

    sti
.idle:
    jmp .idle

frame_irq:
    iret

palette:
    dw 1, 0x0500                ; background pen 1: dark blue
    dw 2, 0x0A21                ; background pen 2: lighter blue
    dw 256 + 1, 0x00F0          ; foreground pen 1: green
    dw 512 + 2, 0x00FF          ; sprite pen 2: yellow
    dw 512 + 3, 0x000F          ; sprite pen 3: red
    dw 768 + 1, 0x0FFF          ; text pen 1: white
    dw 0xFFFF

section reset start=0x3FFF0 vstart=0xFFF0
    jmp 0xF000:start
    times 16 - ($ - $$) db 0
