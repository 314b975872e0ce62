; Protected-mode self-check for the i386 core, run from the reset vector (64 KiB image for linear
; 0xFFFF0000, mirrored by the bench at 0xF0000 for the real-mode far jump at the end).
; Builds its GDT, IDT and two task-state segments in low memory, enters protected mode, takes a
; software interrupt and a #GP, drops to ring 3, comes back through an interrupt, a call gate
; with a parameter, a task gate, a JMP and a nested CALL to a TSS with its IRET, and returns to
; real mode. Each step stores a value in the result block at 0x500 (dword R(n) at 0x500 + 4n).

bits 16
org 0

%define R(n) (0x500 + 4 * (n))
GDT equ 0x1000
IDT equ 0x2000
TSSA equ 0x3000
TSSB equ 0x3100

; DESC selector, base, limit, access, flags(G D 0 AVL)
%macro DESC 5
    mov dword [GDT + %1], (((%3) & 0xFFFF) | (((%2) & 0xFFFF) << 16)) & 0xFFFFFFFF
    mov dword [GDT + %1 + 4], ((((%2) >> 16) & 0xFF) | ((%4) << 8) | ((%3) & 0xF0000) | ((%5) << 20) | ((%2) & 0xFF000000)) & 0xFFFFFFFF
%endmacro

; GATE address, selector, offset, access, parameter count
%macro GATE 5
    mov dword [%1], ((%3) & 0xFFFF) | ((%2) << 16)
    mov dword [%1 + 4], ((%3) & 0xFFFF0000) | ((%4) << 8) | (%5)
%endmacro

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00

    DESC 0x08, 0xFFFF0000, 0xFFFF, 0x9A, 0x4      ; ring-0 code over this image
    DESC 0x10, 0, 0xFFFFF, 0x92, 0xC              ; ring-0 data, flat
    DESC 0x18, 0xFFFF0000, 0xFFFF, 0xFA, 0x4      ; ring-3 code over this image
    DESC 0x20, 0, 0xFFFFF, 0xF2, 0xC              ; ring-3 data, flat
    DESC 0x28, TSSA, 0x67, 0x8B, 0                ; task A (running: busy)
    DESC 0x30, TSSB, 0x67, 0xE9, 0                ; task B, callable from ring 3
    GATE GDT + 0x38, 0x08, gate_entry - $$, 0xEC, 1
    DESC 0x40, 0xFFFF0000, 0xFFFF, 0x9A, 0        ; 16-bit code for the way back
    DESC 0x48, 0, 0xFFFF, 0x92, 0                 ; 16-bit data for the way back
    GATE GDT + 0x50, 0x08, exit_entry - $$, 0xEC, 0

    GATE IDT + 8 * 0x0D, 0x08, gp_handler - $$, 0x8E, 0
    GATE IDT + 8 * 0x30, 0x08, int30_handler - $$, 0xEF, 0
    GATE IDT + 8 * 0x31, 0x30, 0, 0xE5, 0

    mov dword [TSSA + 4], 0x6000
    mov dword [TSSA + 8], 0x10
    mov dword [TSSB + 32], taskb_entry - $$
    mov dword [TSSB + 36], 2
    mov dword [TSSB + 56], 0x5800
    mov dword [TSSB + 72], 0x10
    mov dword [TSSB + 76], 0x08
    mov dword [TSSB + 80], 0x10
    mov dword [TSSB + 84], 0x10
    mov dword [TSSB + 88], 0x10
    mov dword [TSSB + 92], 0x10

    mov word [0x800], 0x57
    mov dword [0x802], GDT
    mov word [0x808], 8 * 0x32 - 1
    mov dword [0x80A], IDT
    lgdt [0x800]
    lidt [0x808]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword 0x08:pm_entry

bits 32
pm_entry:
    mov ax, 0x10
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov esp, 0x6000
    mov ax, 0x28
    ltr ax
    mov dword [R(0)], 0x11111111

    int 0x30                        ; same level, trap gate
gp_site:
    jmp 0x10:0                      ; a data segment: #GP(0x10), skipped by the handler

    ; Down to ring 3.
    push dword 0x23
    push dword 0x7000
    pushfd
    push dword 0x1B
    push dword ring3_entry
    iretd

ring3_entry:
    mov ax, 0x23
    mov ds, ax
    mov es, ax
    xor eax, eax
    mov ax, cs
    mov [R(6)], eax
    int 0x30                        ; to ring 0 on the TSS stack and back
    push dword 0xABCD1234
    call 0x38:0                     ; call gate with one parameter word
    mov [R(12)], esp
    mov esp, 0x7000
    int 0x31                        ; task gate: to task B, which jumps back here
    mov dword [R(15)], 0xA0A0A0A0
    call 0x30:0                     ; nested task: B returns with IRET
    mov dword [R(18)], 0xA1A1A1A1
    pushfd
    pop eax
    shr eax, 14
    and eax, 1
    mov [R(19)], eax
    call 0x50:0                     ; to ring 0 for the way out

int30_handler:
    inc dword [R(1)]
    mov eax, [esp + 4]
    mov [R(2)], eax
    mov [R(3)], esp
    iretd

gp_handler:
    pop eax
    mov [R(4)], eax
    mov eax, [esp]
    sub eax, gp_site
    mov [R(5)], eax
    add dword [esp], 7
    iretd

gate_entry:
    xor eax, eax
    mov ax, [esp + 8]
    mov [R(9)], eax
    mov eax, [esp + 4]
    mov [R(10)], eax
    mov eax, [esp + 10]
    mov [R(11)], eax
    retf 2

taskb_entry:
    mov dword [R(13)], 0xB0B0B0B0
    mov eax, [TSSB]
    mov [R(14)], eax
    jmp 0x28:0                      ; back to task A (available again)
    mov eax, [TSSB]
    mov [R(16)], eax
    pushfd
    pop eax
    shr eax, 14
    and eax, 1
    mov [R(17)], eax
    iretd                           ; nested: back to task A

exit_entry:
    mov ax, 0x10
    mov ds, ax
    mov dword [R(20)], 0xE0E0E0E0
    jmp 0x40:pm16_exit

bits 16
pm16_exit:
    mov ax, 0x48
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    mov eax, cr0
    and al, 0xFE
    mov cr0, eax
    jmp 0xF000:real_back

real_back:
    xor ax, ax
    mov ds, ax
    mov dword [R(21)], 0x600D600D
park:
    jmp park

    times 0xFFF0 - ($ - $$) db 0xCC
reset:
    jmp start
    times 0x10000 - ($ - $$) db 0xCC
