; Real-mode self-check for the i386 core, run from the reset vector.
; A 64 KiB image for linear 0xFFFF0000-0xFFFFFFFF. Only one-byte opcodes below 80 are used:
; registers are loaded with PUSH imm / POP, results and flags are pushed onto a result stack at
; SS:SP = 1000:0000 (linear 0x1FFFE downwards). Each flag is pushed as a word 0 or 1 through a
; pair of complementary short jumps (PUSH leaves the flags alone).
;
; The test reads the ALU16/ALU32/MEM16/MEM32/UN16/UN32 lines of this file to compute what the
; result stack must hold, so every line of those forms is one checked case.

bits 16
org 0

%macro FLAG 2
    %1 short %%set
    push word 0
    %2 short %%done
%%set:
    push word 1
%%done:
%endmacro

%macro FLAGS 0
    FLAG jc, jnc
    FLAG jp, jnp
    FLAG jz, jnz
    FLAG js, jns
    FLAG jo, jno
%endmacro

; Carry in: CF = %1 (0 - %1 borrows exactly when %1 is 1).
%macro CARRY 1
    push word %1
    pop cx
    push word 0
    pop dx
    cmp dx, cx
%endmacro

; op ax, bx with the carry in set first; pushes AX, then the flags.
%macro ALU16 4
    push word %2
    pop ax
    push word %3
    pop bx
    CARRY %4
    %1 ax, bx
    push ax
    FLAGS
%endmacro

%macro ALU32 4
    push dword %2
    pop eax
    push dword %3
    pop ebx
    CARRY %4
    %1 eax, ebx
    push eax
    FLAGS
%endmacro

; op [0x10], bx (read-modify-write); pushes the flags, then the word read back.
%macro MEM16 4
    push word %2
    pop ax
    push word %3
    pop bx
    xor dx, dx
    and [0x10], dx
    or [0x10], ax
    CARRY %4
    %1 [0x10], bx
    FLAGS
    xor cx, cx
    or cx, [0x10]
    push cx
%endmacro

; The same with doublewords at the unaligned offset 0x12.
%macro MEM32 4
    push dword %2
    pop eax
    push dword %3
    pop ebx
    xor edx, edx
    and [0x12], edx
    or [0x12], eax
    CARRY %4
    %1 [0x12], ebx
    FLAGS
    xor ecx, ecx
    or ecx, [0x12]
    push ecx
%endmacro

; inc/dec ax with the carry in set first (it must survive).
%macro UN16 3
    push word %2
    pop ax
    CARRY %3
    %1 ax
    push ax
    FLAGS
%endmacro

%macro UN32 3
    push dword %2
    pop eax
    CARRY %3
    %1 eax
    push eax
    FLAGS
%endmacro

main:
    push word 0x1000
    pop ss
    push word 0
    pop sp
    push word 0x0200
    pop ds

    ALU16 add, 0x7FFF, 0x0001, 0
    ALU16 add, 0xFFFF, 0x0001, 1
    ALU16 add, 0x8000, 0x8000, 0
    ALU16 adc, 0xFFFF, 0xFFFF, 1
    ALU16 adc, 0x7FFF, 0x0000, 1
    ALU16 adc, 0x1234, 0x4321, 0
    ALU16 sub, 0x0000, 0x0001, 0
    ALU16 sub, 0x8000, 0x0001, 1
    ALU16 sbb, 0x4242, 0x4242, 1
    ALU16 sbb, 0x0000, 0xFFFF, 1
    ALU16 sbb, 0x9000, 0x1000, 0
    ALU16 and, 0xF0F0, 0x0FF0, 1
    ALU16 or, 0x0100, 0x0000, 1
    ALU16 xor, 0xAAAA, 0x5555, 0
    ALU16 xor, 0x1234, 0x1234, 1
    ALU16 cmp, 0x0005, 0x0007, 0
    ALU16 cmp, 0x8000, 0x7FFF, 0

    ALU32 add, 0x7FFFFFFF, 0x00000001, 0
    ALU32 add, 0xFFFFFFFF, 0x00000001, 0
    ALU32 add, 0x12345678, 0x9ABCDEF0, 1
    ALU32 adc, 0x00000005, 0xFFFFFFFF, 1
    ALU32 adc, 0xFFFFFFFF, 0xFFFFFFFF, 1
    ALU32 sub, 0x80000000, 0x00000001, 0
    ALU32 sub, 0x00000000, 0x00000001, 1
    ALU32 sbb, 0x00000000, 0xFFFFFFFF, 1
    ALU32 sbb, 0x80000000, 0x00000000, 1
    ALU32 and, 0xFF00FF00, 0x0F0F0F0F, 0
    ALU32 or, 0x80000000, 0x00000001, 1
    ALU32 xor, 0xDEADBEEF, 0xDEADBEEF, 0
    ALU32 cmp, 0x00000001, 0x80000000, 0

    MEM16 add, 0x7FFF, 0x0001, 0
    MEM16 adc, 0xFFFE, 0x0001, 1
    MEM16 sbb, 0x0001, 0x0001, 1
    MEM16 xor, 0x00FF, 0xFF00, 0
    MEM16 cmp, 0x1000, 0x2000, 0
    MEM32 add, 0xFFFFFFFF, 0x00000002, 0
    MEM32 sub, 0x00010000, 0x00000001, 0
    MEM32 or, 0x00000000, 0x00000000, 1

    UN16 inc, 0x7FFF, 1
    UN16 inc, 0xFFFF, 0
    UN16 dec, 0x8000, 0
    UN16 dec, 0x0000, 1
    UN32 inc, 0x7FFFFFFF, 0
    UN32 inc, 0xFFFFFFFF, 1
    UN32 dec, 0x80000000, 1
    UN32 dec, 0x00000001, 0

    ; Fixed cases (the test knows their results):
    ; 1. sum 1..10 in a DEC/JNZ loop
    push word 10
    pop cx
    xor ax, ax
.sum:
    add ax, cx
    dec cx
    jnz short .sum
    push ax
    ; 2. PUSHA / POPA round trip through cleared registers
    push word 0x1111
    pop ax
    push word 0x2222
    pop bx
    push word 0x3333
    pop si
    pusha
    xor ax, ax
    xor bx, bx
    xor si, si
    popa
    push ax
    push bx
    push si
    ; 3. DAA after a packed-BCD add: 0x19 + 0x28 = 0x47
    push word 0x0019
    pop ax
    add al, 0x28
    daa
    push ax
    ; 4. AAA: AX = 0x0009 + 0x0008 in AL, then adjust: 0x0107
    push word 0x0009
    pop ax
    add al, 0x08
    aaa
    push ax
    ; 5. 32-bit addressing: [EBX + ECX*2 + 4] with a 67 prefix
    push dword 0x00000100
    pop ebx
    push dword 0x00000010
    pop ecx
    push dword 0x11223344
    pop edx
    xor eax, eax
    and [ebx+ecx*2+4], eax
    or [ebx+ecx*2+4], edx
    push dword 0x01010101
    pop eax
    add eax, [ebx+ecx*2+4]
    push eax
    ; 6. IMUL with immediates
    push word 300
    pop bx
    imul ax, bx, -3
    push ax
    push dword 100000
    pop ebx
    imul eax, ebx, 100000
    push eax
    FLAGS

    push word 0xD00E
    xor ax, ax
.hang:
    jz short .hang

    times 0xFFF0-($-$$) db 0xF1

; Reset vector (linear 0xFFFFFFF0): no near or far jump is at hand, so the vector-6 entry is
; pointed at main and an undefined opcode takes the program there.
reset:
    push word 0
    pop ss
    push word 0x1C
    pop sp
    push cs
    push word main
    db 0xF1

    times 0x10000-($-$$) db 0xF1
