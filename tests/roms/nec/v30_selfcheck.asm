; Self-checking V30 program: runs each instruction group on fixed inputs and stores the results
; (values and status flags) as words at 0500:0000, then halts. Loaded as a 64 KB ROM at F000:0000;
; the reset vector at FFFF0 jumps to start. V30-only opcodes are written with db.
cpu 186
bits 16
org 0

%define DATA 0x0600
%define STACK 0x0700

%macro PUT 0
    stosw
%endmacro
; Status flags only (OF SF ZF AF PF CF).
%macro PUTF 0
    pushf
    pop ax
    and ax, 0x08D5
    stosw
%endmacro

start:
    cli
    cld
    mov ax, 0x0500
    mov es, ax
    xor di, di
    mov ax, DATA
    mov ds, ax
    mov ax, STACK
    mov ss, ax
    mov sp, 0x1000

; --- arithmetic and logic
    mov ax, 0x7FFF
    add ax, 1
    PUT
    PUTF
    mov ax, 0x1234
    stc
    adc ax, 0x1111
    PUT
    PUTF
    mov ax, 0x0100
    sub ax, 0x0001
    PUT
    PUTF
    mov ax, 0x0005
    stc
    sbb ax, 0x0007
    PUT
    PUTF
    mov word [0], 0x00F0
    mov ax, 0x0F0F
    and [0], ax
    mov ax, [0]
    PUT
    PUTF
    mov ax, 0x00F0
    or ax, 0x0F00
    PUT
    PUTF
    mov ax, 0xFF00
    xor al, 0x81
    PUT
    PUTF
    mov ax, 3
    cmp ax, 5
    PUTF
    mov byte [2], 0x7F
    inc byte [2]
    PUTF
    mov al, [2]
    mov ah, 0
    PUT
    mov cx, 0x8000
    dec cx
    mov ax, cx
    PUT
    PUTF
    mov ax, 0x0001
    neg ax
    PUT
    mov ax, 0x5A5A
    not ax
    PUT
    mov ax, 0x0080
    cbw
    PUT
    cwd
    mov ax, dx
    PUT
    mov ax, 0x1234
    test ax, 0x0200
    PUTF

; --- moves, exchanges, stack
    mov bx, 0x0010
    mov word [bx+2], 0xBEEF
    mov ax, [bx+2]
    PUT
    mov si, 4
    mov byte [bx+si], 0x42
    mov al, [bx+si]
    mov ah, 0x11
    PUT
    lea ax, [bx+si+0x100]
    PUT
    mov word [0x20], 0x3344
    mov word [0x22], 0x0800
    les bp, [0x20]
    mov ax, es
    mov cx, bp
    push ax
    mov ax, 0x0500
    mov es, ax
    pop ax
    PUT
    mov ax, cx
    PUT
    mov ax, 0x1111
    mov cx, 0x2222
    xchg ax, cx
    PUT
    mov ax, cx
    PUT
    mov byte [0x45], 0x99
    mov bx, 0x40
    mov al, 5
    xlatb
    mov ah, 0
    PUT
    mov ax, 0xAAAA
    push ax
    push word 0x1234
    push byte -2
    pop ax
    PUT
    pop ax
    PUT
    pop ax
    PUT
    mov ax, 1
    mov cx, 2
    mov dx, 3
    mov bx, 4
    mov bp, 6
    mov si, 7
    push di
    mov di, 8
    pusha
    xor ax, ax
    mov cx, ax
    mov dx, ax
    mov bx, ax
    mov bp, ax
    mov si, ax
    mov di, ax
    popa
    add ax, cx
    add ax, dx
    add ax, bx
    add ax, bp
    add ax, si
    add ax, di
    pop di
    PUT
    mov bp, 0x0ABC
    enter 4, 0
    mov ax, sp
    mov cx, bp
    leave
    sub cx, ax
    mov ax, cx
    PUT
    mov ax, bp
    PUT

; --- control transfer
    mov cx, 5
    xor ax, ax
.loop1:
    add ax, cx
    loop .loop1
    PUT
    call sub1
    PUT
    call 0xF000:farsub
    PUT
    push ds
    xor ax, ax
    mov ds, ax
    mov word [0x40*4], int40
    mov word [0x40*4+2], 0xF000
    pop ds
    mov ax, 1
    int 0x40
    PUT
    xor dx, dx
    mov ax, 5
    cmp ax, 7
    jb .t1
    jmp .n1
.t1:
    or dx, 1
.n1:
    cmp ax, 7
    jl .t2
    jmp .n2
.t2:
    or dx, 2
.n2:
    cmp ax, 7
    jg .t3
    or dx, 4
    jmp .n3
.t3:
    or dx, 8
.n3:
    cmp ax, 5
    je .t4
    jmp .n4
.t4:
    or dx, 0x10
.n4:
    cmp ax, 5
    jge .t5
    jmp .n5
.t5:
    or dx, 0x20
.n5:
    cmp ax, 5
    ja .t6
    or dx, 0x40
.t6:
    mov ax, dx
    PUT

; --- strings
    push es
    push di
    mov ax, DATA
    mov es, ax
    mov word [0x100], 0x4241
    mov word [0x102], 0x4443
    mov word [0x104], 0x4645
    mov si, 0x100
    mov di, 0x200
    mov cx, 3
    rep movsw
    mov si, 0x100
    mov di, 0x200
    mov cx, 6
    repe cmpsb
    mov bx, cx
    mov di, 0x200
    mov al, 0x44
    mov cx, 6
    repne scasb
    mov dx, cx
    mov di, 0x210
    mov ax, 0x7777
    mov cx, 4
    rep stosw
    mov si, 0x216
    lodsw
    mov bp, ax
    pop di
    pop es
    mov ax, bx
    PUT
    mov ax, dx
    PUT
    mov ax, bp
    PUT
    mov ax, [0x204]
    PUT

; --- shifts, multiplication, division
    mov ax, 0x8001
    rol ax, 1
    PUT
    mov cl, 4
    mov ax, 0x1234
    shl ax, cl
    PUT
    mov ax, 0x8000
    sar ax, 3
    PUT
    mov ax, 0x00F0
    shr ax, 4
    PUT
    mov al, 0x81
    mov ah, 0
    stc
    rcr al, 1
    PUT
    mov ax, 300
    mov cx, 200
    mul cx
    PUT
    mov ax, dx
    PUT
    mov ax, -300
    mov cx, 7
    imul cx
    PUT
    mov ax, 1000
    xor dx, dx
    mov cx, 7
    div cx
    PUT
    mov ax, dx
    PUT
    mov ax, -1000
    cwd
    mov cx, 7
    idiv cx
    PUT
    mov ax, dx
    PUT
    imul ax, cx, 100
    PUT

; --- decimal adjustment
    mov al, 0x19
    add al, 0x28
    daa
    mov ah, 0
    PUT
    mov al, 0x47
    sub al, 0x19
    das
    mov ah, 0
    PUT
    mov ax, 0x0009
    add al, 0x05
    aaa
    PUT
    mov ax, 0x0063
    aam
    PUT
    mov ax, 0x0305
    aad
    PUT

; --- V-series extension page
    mov al, 0
    mov cl, 3
    db 0x0F, 0x14, 0xC0         ; SET1 AL,CL
    db 0x0F, 0x1C, 0xC0, 0x07   ; SET1 AL,7
    db 0x0F, 0x12, 0xC0         ; CLR1 AL,CL
    db 0x0F, 0x1E, 0xC0, 0x00   ; NOT1 AL,0
    mov ah, 0
    PUT
    mov dl, al
    db 0x0F, 0x18, 0xC2, 0x07   ; TEST1 DL,7
    mov ax, 1
    jnz .b1
    mov ax, 2
.b1:
    PUT
    db 0x0F, 0x18, 0xC2, 0x01   ; TEST1 DL,1
    mov ax, 1
    jnz .b2
    mov ax, 2
.b2:
    PUT
    push es
    mov ax, DATA
    mov es, ax
    mov word [0x300], 0x1234
    mov word [0x310], 0x8765
    mov si, 0x300
    push di
    mov di, 0x310
    mov cl, 4
    db 0x0F, 0x20               ; ADD4S
    pop di
    pop es
    mov ax, [0x310]
    PUT
    mov al, 0x12
    mov cl, 0x34
    db 0x0F, 0x28, 0xC1         ; ROL4 CL
    mov ah, cl
    PUT

; --- ports (the board has none: reads are all ones) and overrides
    in al, 0x10
    mov ah, 0
    PUT
    mov ax, [cs:const1]
    PUT

; --- flag transfer, exchange with memory, loops, returns with a count, more of the extension page
    mov ah, 0xD5
    sahf
    lahf
    mov al, 0
    PUT
    mov word [0x60], 0x1111
    mov ax, 0x2222
    xchg [0x60], ax
    PUT
    mov ax, [0x60]
    PUT
    mov cx, 10
    xor ax, ax
.l2:
    inc ax
    cmp ax, 3
    loopne .l2
    mov ax, cx
    PUT
    xor cx, cx
    mov ax, 1
    jcxz .z1
    mov ax, 2
.z1:
    PUT
    push word 0xAAAA
    call sub2
    PUT
    mov ax, sp
    PUT
    push es
    mov ax, DATA
    mov es, ax
    mov word [0x320], 0x1234
    mov word [0x330], 0x9999
    mov si, 0x320
    push di
    mov di, 0x330
    mov cl, 4
    db 0x0F, 0x22               ; SUB4S
    pop di
    pop es
    mov ax, [0x330]
    PUT
    mov al, 0x12
    mov bl, 0x34
    db 0x0F, 0x2A, 0xC3         ; ROR4 BL
    mov ah, bl
    PUT
    clc
    cmc
    mov ax, 0
    adc ax, 0
    PUT

    mov ax, 0x600D
    PUT
    hlt

sub1:
    mov ax, 0x5151
    ret
sub2:
    mov ax, 0x4444
    ret 2
farsub:
    mov ax, 0x6262
    retf
int40:
    mov ax, 0x7373
    iret
const1:
    dw 0xC0DE

    times 0xFFF0-($-$$) db 0xFF
    jmp 0xF000:start
    times 0x10000-($-$$) db 0xFF
