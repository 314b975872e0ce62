; Self-check of the i386 instructions from 80 up and of the 0F page, first in real mode, then in
; 32-bit protected mode with flat segments that the program sets up itself.
; Loaded at linear 0x10000 and entered at 1000:0000 with interrupts off. Every EXPECT line
; compares a result with the value the instruction set documents for it; the result block at
; the start counts the checks and the failures and keeps the line of the first failure. The
; program ends with HLT after writing DONE_MARK.

bits 16
org 0

BASE equ 0x10000        ; linear address of this image
DONE_MARK equ 0x600DD00E

    jmp start
    align 4
checks: dd 0
fails:  dd 0
first:  dd 0
done:   dd 0
flagtmp: dd 0

; EXPECT operand, value: counts the check; on a mismatch counts a failure and keeps the number
; of the first failing check (1 for the first EXPECT line after start).
%macro EXPECT 2
    inc dword [checks + B]
    cmp %1, %2
    je %%ok
    inc dword [fails + B]
    cmp dword [first + B], 0
    jne %%ok
    push eax
    mov eax, [checks + B]
    mov [first + B], eax
    pop eax
%%ok:
%endmacro

; EXPECTF mask, value: the flags in `mask` (CF 1, PF 4, AF 10, ZF 40, SF 80, OF 800) equal `value`.
; EXPECT changes the flags, so EXPECTF comes right after the instruction it checks.
%macro EXPECTF 2
    pushfw
    pop word [flagtmp + B]
    and word [flagtmp + B], %1
    EXPECT word [flagtmp + B], %2
%endmacro

%define B 0

start:
    mov ax, cs
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0xFFF0

    ; ---- immediate group, XCHG, MOV, LEA, POP r/m ----
    mov word [w0], 0xFFFF
    add word [w0], byte 1               ; 83 /0: sign-extended 0xFF... is +1 here
    EXPECT word [w0], 0
    mov word [w0], 0x1234
    sub word [w0], byte -1              ; 83 /5 with 0xFF: subtracts 0xFFFF
    EXPECT word [w0], 0x1235
    mov ax, 0x1234
    mov bx, 0x5678
    xchg ax, bx
    EXPECT ax, 0x5678
    xchg [w0], bx
    EXPECT bx, 0x1235
    EXPECT word [w0], 0x1234
    mov bx, 0x10
    mov si, 0xFFF8
    lea ax, [bx+si+0x20]
    EXPECT ax, 0x0028
    push word 0x4321
    pop word [w0]
    EXPECT word [w0], 0x4321
    mov ax, ds
    EXPECT ax, 0x1000

    ; ---- sign extension, flag transfer ----
    mov ax, 0x0080
    cbw
    EXPECT ax, 0xFF80
    cwd
    EXPECT dx, 0xFFFF
    mov ah, 0xD5
    sahf
    lahf
    EXPECT ah, 0xD7 & 0xD5 | 0x02
    stc
    cmc
    EXPECTF 0x001, 0
    std
    cld

    ; ---- shifts and rotates ----
    mov al, 0x81
    shl al, 1
    EXPECT al, 0x02
    mov al, 0x81
    shl al, 1
    EXPECTF 0x801, 0x801
    mov al, 0x81
    sar al, 1
    EXPECT al, 0xC0
    mov bl, 0x12
    rol bl, 12
    EXPECT bl, 0x21
    clc
    mov ax, 0x8001
    rcr ax, 1
    EXPECTF 0x001, 1
    EXPECT ax, 0x4000
    mov cl, 0x23
    mov dx, 1
    shl dx, cl                          ; count masked to 3
    EXPECT dx, 8
    mov eax, 0x12345678
    mov ebx, 0x9ABCDEF0
    shld eax, ebx, 16
    EXPECT eax, 0x56789ABC
    shrd eax, ebx, 8
    EXPECT eax, 0xF056789A
    mov ax, 0x0012
    mov bx, 0xF000
    shld ax, bx, 4
    EXPECT ax, 0x012F

    ; ---- multiply, divide, AAM/AAD ----
    mov ax, 100
    mov bl, 7
    div bl
    EXPECT ax, 0x020E
    mov ax, -100
    mov bl, -7
    idiv bl
    EXPECT ax, 0xFE0E
    mov ax, 0xFFFF
    mov cx, 0xFFFF
    mul cx
    EXPECT dx, 0xFFFE
    EXPECT ax, 0x0001
    mov al, -2
    mov bl, 3
    imul bl
    EXPECT ax, 0xFFFA
    mov ax, 0x0100
    mov bx, 0x0100
    imul ax, bx
    EXPECTF 0x801, 0x801
    mov al, 0x3F
    aam
    EXPECT ax, 0x0603
    aad
    EXPECT ax, 0x003F
    mov ax, 0x0305
    aad 16
    EXPECT ax, 0x0035
    mov dx, 0x0012
    mov ax, 0x3456
    mov cx, 0x0100
    div cx
    EXPECT ax, 0x1234
    EXPECT dx, 0x0056

    ; ---- strings ----
    mov si, src
    mov di, dst
    mov cx, 5
    cld
    rep movsb
    EXPECT di, dst + 5
    EXPECT dword [dst], 0x44434241
    mov si, src
    mov di, dst
    mov cx, 5
    repe cmpsb
    EXPECT cx, 0
    mov byte [dst + 2], 'x'
    mov si, src
    mov di, dst
    mov cx, 5
    repe cmpsb
    EXPECT cx, 2
    mov di, src
    mov al, 'D'
    mov cx, 5
    repne scasb
    EXPECT di, src + 4
    mov di, dst
    mov eax, 0x11223344
    stosd
    mov si, dst
    lodsw
    EXPECT ax, 0x3344
    EXPECT si, dst + 2
    std
    lodsb
    EXPECT al, 0x22
    EXPECT si, dst + 1
    cld

    ; ---- bit instructions, SETcc, MOVZX/MOVSX ----
    mov ax, 0
    mov cx, 15
    bts ax, cx
    EXPECT ax, 0x8000
    btr ax, 15
    EXPECTF 0x001, 1
    EXPECT ax, 0
    mov eax, 8
    mov ecx, 35
    bt eax, ecx
    EXPECTF 0x001, 1
    btc word [w0], 0                    ; 0x4321 -> 0x4320
    EXPECT word [w0], 0x4320
    mov cx, 0x0810
    bsf ax, cx
    EXPECT ax, 4
    bsr ax, cx
    EXPECT ax, 11
    cmp ax, 12
    setl bl
    EXPECT bl, 1
    setg bh
    EXPECT bh, 0
    movsx eax, byte [b80]
    EXPECT eax, 0xFFFFFF80
    movzx ecx, byte [b80]
    EXPECT ecx, 0x80

    ; ---- control transfers ----
    mov cx, 3
    xor ax, ax
.loop1:
    add ax, cx
    loop .loop1
    EXPECT ax, 6
    xor cx, cx
    jcxz .jz_ok
    mov ax, 0xBAD
.jz_ok:
    EXPECT ax, 6
    call sub16
    EXPECT ax, 0x5A5A
    mov bp, 0x1111
    enter 4, 0
    mov word [bp - 2], 0x7777
    lea ax, [bp - 4]
    EXPECT sp, ax
    leave
    EXPECT bp, 0x1111
    mov bx, sub16
    call bx
    EXPECT ax, 0x5A5A
    cmp ax, 0x5A5A
    je near .near_ok
    mov word [w0], 0xBAD
.near_ok:
    ; INT through the vector table at 0
    push es
    push word 0
    pop es
    mov word [es:0x80 * 4], int80
    mov word [es:0x80 * 4 + 2], cs
    pop es
    mov dx, 0
    int 0x80
    EXPECT dx, 0xBEEF
    ; far call to this segment through a pointer in memory
    mov word [farptr], sub_far
    mov word [farptr + 2], cs
    call far [farptr]
    EXPECT ax, 0xFA12
    mov bx, table
    mov al, 2
    xlatb
    EXPECT al, 0x30

    ; ---- system: descriptor tables, then protected mode ----
    sgdt [gdt_save]
    mov dword [gdt_desc + 2], gdt + BASE
    lgdt [gdt_desc]
    sgdt [gdt_save]
    EXPECT word [gdt_save], gdt_end - gdt - 1
    EXPECT dword [gdt_save + 2], gdt + BASE
    smsw ax
    and ax, 1
    EXPECT ax, 0
    mov eax, cr0
    or eax, 1
    mov cr0, eax
    jmp dword 0x08:(pm_entry + BASE)

sub16:
    mov ax, 0x5A5A
    ret
sub_far:
    mov ax, 0xFA12
    retf
int80:
    mov dx, 0xBEEF
    iret

; ---------------------------------------------------------------------------------------------
bits 32
%undef B
%define B BASE

pm_entry:
    mov ax, 0x10
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, stack_top + BASE
    mov eax, cr0
    and eax, 1
    EXPECT eax, 1
    mov ax, cs
    EXPECT ax, 0x08

    ; ---- 32-bit moves, groups and addressing ----
    mov ebx, w0 + B
    mov ecx, 2
    mov dword [ebx + ecx * 2 - 4], 0x7FFFFFFF
    add dword [w0 + B], 1
    EXPECTF 0x8C5, 0x884                ; OF SF PF set, ZF CF clear
    EXPECT dword [w0 + B], 0x80000000
    not dword [w0 + B]
    EXPECT dword [w0 + B], 0x7FFFFFFF
    neg dword [w0 + B]
    EXPECT dword [w0 + B], 0x80000001
    movzx eax, word [w0 + B + 2]
    EXPECT eax, 0x8000
    movsx eax, word [w0 + B + 2]
    EXPECT eax, 0xFFFF8000
    lea eax, [ebx + ecx * 8 + 0x100]
    EXPECT eax, w0 + B + 0x110
    mov eax, 0x12345678
    cwde
    EXPECT eax, 0x5678
    mov eax, 0x80000000
    cdq
    EXPECT edx, 0xFFFFFFFF

    ; ---- 32-bit shifts ----
    mov eax, 1
    shl eax, 31
    EXPECT eax, 0x80000000
    sar eax, 31
    EXPECT eax, 0xFFFFFFFF
    mov eax, 0x80000001
    ror eax, 1
    EXPECTF 0x001, 1
    EXPECT eax, 0xC0000000
    mov eax, 0x12345678
    mov cl, 8
    rol eax, cl
    EXPECT eax, 0x34567812
    stc
    mov eax, 0
    rcl eax, 1
    EXPECT eax, 1
    mov eax, 1
    mov ebx, 1
    shrd eax, ebx, 1
    EXPECTF 0x001, 1
    EXPECT eax, 0x80000000

    ; ---- 32-bit multiply and divide ----
    mov eax, 0x12345678
    mov ecx, 0x10
    mul ecx
    EXPECT edx, 1
    EXPECT eax, 0x23456780
    mov eax, -7
    cdq
    mov ecx, 2
    idiv ecx
    EXPECT eax, -3
    EXPECT edx, -1
    mov edx, 1
    mov eax, 0
    mov ecx, 0x10
    div ecx
    EXPECT eax, 0x10000000
    mov eax, -1
    mov ecx, -1
    imul eax, ecx
    EXPECTF 0x801, 0
    EXPECT eax, 1
    mov eax, 100000
    imul eax, eax, 100000
    EXPECTF 0x801, 0x801

    ; ---- 32-bit strings ----
    mov esi, src + B
    mov edi, dst + B
    mov ecx, 2
    rep movsw
    EXPECT dword [dst + B], 0x44434241
    EXPECT edi, dst + B + 4
    mov edi, dst + B
    mov eax, 0xA5A5A5A5
    mov ecx, 3
    rep stosd
    EXPECT dword [dst + B + 8], 0xA5A5A5A5
    mov esi, dst + B + 4
    lodsd
    EXPECT eax, 0xA5A5A5A5

    ; ---- bit scan, bit tests, SETcc, Jcc ----
    mov ecx, 0x00010000
    bsf eax, ecx
    EXPECT eax, 16
    mov ecx, 1
    bsr eax, ecx
    EXPECT eax, 0
    mov dword [w0 + B], 0
    bts dword [w0 + B], 33              ; bit 1 of the addressed dword
    EXPECT dword [w0 + B], 2
    mov eax, 5
    cmp eax, 7
    setb al
    EXPECT al, 1
    seta al
    EXPECT al, 0
    cmp eax, eax
    jne near .bad_jump
    jmp short .jump_ok
.bad_jump:
    mov dword [fails + B], 0xBAD
.jump_ok:

    ; ---- 32-bit stack and control ----
    call sub32
    EXPECT eax, 0x32323232
    push dword 0x12345678
    pop ebx
    EXPECT ebx, 0x12345678
    enter 8, 0
    mov dword [ebp - 4], 0x55
    lea edx, [ebp - 8]
    EXPECT esp, edx
    leave
    mov ecx, 4
    xor eax, eax
.loop2:
    add eax, ecx
    loop .loop2
    EXPECT eax, 10
    pushfd
    pop eax
    and eax, 0x00030000
    EXPECT eax, 0
    call 0x08:(sub_far32 + BASE)
    EXPECT eax, 0xFA32

    ; ---- system instructions in protected mode ----
    sgdt [gdt_save + B]
    EXPECT dword [gdt_save + B + 2], gdt + BASE
    mov ax, 0x10
    lar ecx, eax
    EXPECT ecx, 0x00C09300
    lsl ecx, eax
    EXPECT ecx, 0xFFFFFFFF
    verr ax
    EXPECTF 0x040, 0x040
    mov ax, 0x08
    verw ax
    EXPECTF 0x040, 0
    sldt ax
    EXPECT ax, 0
    mov eax, 0x400
    mov dr7, eax
    mov ebx, dr7
    EXPECT ebx, 0x400

    mov dword [done + B], DONE_MARK
    hlt

sub32:
    mov eax, 0x32323232
    ret
sub_far32:
    mov eax, 0xFA32
    retf

    align 8
gdt:
    dq 0
    dq 0x00CF9B000000FFFF               ; 0x08 code, flat, 32-bit, accessed
    dq 0x00CF93000000FFFF               ; 0x10 data, flat, 32-bit, accessed
gdt_end:
gdt_desc:
    dw gdt_end - gdt - 1
    dd 0
gdt_save:
    dw 0
    dd 0
    align 4
w0:     dd 0
farptr: dd 0
b80:    db 0x80
table:  db 0x10, 0x20, 0x30, 0x40
src:    db 'ABCDE'
    align 4
dst:    times 16 db 0
    align 4
    times 256 db 0
stack_top:
