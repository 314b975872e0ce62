; Instruction-group checksum. Every entry of the two tables below is copied into `stub` and run
; for every pair (x, y) of the 16 data bytes and both carry values; after each run the registers
; and the test cell are folded into `ck` (a CRC-16). Then the block instructions
; run over the data. The program ends with HALT; the result stays in `ck`.
;
; Byte table state on entry to the stub: A = x, F = ((x + y) & 0xFE) | carry, B = y, C = x,
; D = 0x12, E = 0x34, HL = cell, IX = cell - 5, IY = cell + 3, (cell) = y.
; Word table state: A = x, F as above, HL = IX = x:y, BC = y:x, DE = y:y, (cell) = y.
; Fold order: F, A, C, B, E, D, L, H, (cell).

        org 0x0000
        jp start

        ds 0x0100 - $
data:   db 0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0x81, 0xff
        db 0x55, 0xaa, 0x28, 0xd7, 0x99, 0x3c, 0x42, 0xe1

; Six bytes an entry, padded with NOPs; 0xff ends a table.
        ds 0x0200 - $
bytetab:
        ; 8-bit arithmetic and logic with B, (HL), n, (IX+d)/(IY+d), index halves
        db 0x80, 0, 0, 0, 0, 0
        db 0x88, 0, 0, 0, 0, 0
        db 0x90, 0, 0, 0, 0, 0
        db 0x98, 0, 0, 0, 0, 0
        db 0xa0, 0, 0, 0, 0, 0
        db 0xa8, 0, 0, 0, 0, 0
        db 0xb0, 0, 0, 0, 0, 0
        db 0xb8, 0, 0, 0, 0, 0
        db 0x86, 0, 0, 0, 0, 0
        db 0x8e, 0, 0, 0, 0, 0
        db 0x96, 0, 0, 0, 0, 0
        db 0x9e, 0, 0, 0, 0, 0
        db 0xa6, 0, 0, 0, 0, 0
        db 0xae, 0, 0, 0, 0, 0
        db 0xb6, 0, 0, 0, 0, 0
        db 0xbe, 0, 0, 0, 0, 0
        db 0xc6, 0x5a, 0, 0, 0, 0
        db 0xce, 0x5a, 0, 0, 0, 0
        db 0xd6, 0x5a, 0, 0, 0, 0
        db 0xde, 0x5a, 0, 0, 0, 0
        db 0xe6, 0x5a, 0, 0, 0, 0
        db 0xee, 0x5a, 0, 0, 0, 0
        db 0xf6, 0x5a, 0, 0, 0, 0
        db 0xfe, 0x28, 0, 0, 0, 0
        db 0xdd, 0x86, 0x05, 0, 0, 0
        db 0xdd, 0x9e, 0x05, 0, 0, 0
        db 0xfd, 0x96, 0xfd, 0, 0, 0
        db 0xfd, 0xbe, 0xfd, 0, 0, 0
        db 0xdd, 0x84, 0, 0, 0, 0
        db 0xdd, 0x95, 0, 0, 0, 0
        db 0xfd, 0xa4, 0, 0, 0, 0
        db 0xfd, 0xbd, 0, 0, 0, 0
        ; increments and decrements
        db 0x04, 0, 0, 0, 0, 0
        db 0x05, 0, 0, 0, 0, 0
        db 0x3c, 0, 0, 0, 0, 0
        db 0x3d, 0, 0, 0, 0, 0
        db 0x34, 0, 0, 0, 0, 0
        db 0x35, 0, 0, 0, 0, 0
        db 0xdd, 0x34, 0x05, 0, 0, 0
        db 0xfd, 0x35, 0xfd, 0, 0, 0
        db 0xdd, 0x24, 0, 0, 0, 0
        ; accumulator rotates and specials
        db 0x07, 0, 0, 0, 0, 0
        db 0x0f, 0, 0, 0, 0, 0
        db 0x17, 0, 0, 0, 0, 0
        db 0x1f, 0, 0, 0, 0, 0
        db 0x27, 0, 0, 0, 0, 0
        db 0x2f, 0, 0, 0, 0, 0
        db 0x37, 0, 0, 0, 0, 0
        db 0x3f, 0, 0, 0, 0, 0
        db 0xed, 0x44, 0, 0, 0, 0
        ; CB page: rotates and shifts on B, (HL) and A
        db 0xcb, 0x00, 0, 0, 0, 0
        db 0xcb, 0x08, 0, 0, 0, 0
        db 0xcb, 0x10, 0, 0, 0, 0
        db 0xcb, 0x18, 0, 0, 0, 0
        db 0xcb, 0x20, 0, 0, 0, 0
        db 0xcb, 0x28, 0, 0, 0, 0
        db 0xcb, 0x30, 0, 0, 0, 0
        db 0xcb, 0x38, 0, 0, 0, 0
        db 0xcb, 0x06, 0, 0, 0, 0
        db 0xcb, 0x0e, 0, 0, 0, 0
        db 0xcb, 0x16, 0, 0, 0, 0
        db 0xcb, 0x1e, 0, 0, 0, 0
        db 0xcb, 0x26, 0, 0, 0, 0
        db 0xcb, 0x2e, 0, 0, 0, 0
        db 0xcb, 0x36, 0, 0, 0, 0
        db 0xcb, 0x3e, 0, 0, 0, 0
        db 0xcb, 0x07, 0, 0, 0, 0
        db 0xcb, 0x3f, 0, 0, 0, 0
        ; BIT, RES, SET
        db 0xcb, 0x40, 0, 0, 0, 0
        db 0xcb, 0x48, 0, 0, 0, 0
        db 0xcb, 0x50, 0, 0, 0, 0
        db 0xcb, 0x58, 0, 0, 0, 0
        db 0xcb, 0x60, 0, 0, 0, 0
        db 0xcb, 0x68, 0, 0, 0, 0
        db 0xcb, 0x70, 0, 0, 0, 0
        db 0xcb, 0x78, 0, 0, 0, 0
        db 0xcb, 0x46, 0, 0, 0, 0
        db 0xcb, 0x7e, 0, 0, 0, 0
        db 0xcb, 0x5f, 0, 0, 0, 0
        db 0xcb, 0x80, 0, 0, 0, 0
        db 0xcb, 0xf8, 0, 0, 0, 0
        db 0xcb, 0x9e, 0, 0, 0, 0
        db 0xcb, 0xee, 0, 0, 0, 0
        ; indexed bit page
        db 0xdd, 0xcb, 0x05, 0x06, 0, 0
        db 0xdd, 0xcb, 0x05, 0x00, 0, 0
        db 0xdd, 0xcb, 0x05, 0x46, 0, 0
        db 0xdd, 0xcb, 0x05, 0x7e, 0, 0
        db 0xdd, 0xcb, 0x05, 0xfe, 0, 0
        db 0xdd, 0xcb, 0x05, 0xbf, 0, 0
        db 0xfd, 0xcb, 0xfd, 0x1e, 0, 0
        db 0xfd, 0xcb, 0xfd, 0x3a, 0, 0
        db 0xfd, 0xcb, 0xfd, 0x36, 0, 0
        db 0xfd, 0xcb, 0xfd, 0x8f, 0, 0
        ; digit rotates
        db 0xed, 0x67, 0, 0, 0, 0
        db 0xed, 0x6f, 0, 0, 0, 0
        ; single block steps: LDI, LDD, CPI, CPD
        db 0xed, 0xa0, 0, 0, 0, 0
        db 0xed, 0xa8, 0, 0, 0, 0
        db 0xed, 0xa1, 0, 0, 0, 0
        db 0xed, 0xa9, 0, 0, 0, 0
        ; loads, including the indexed and undocumented ones and a prefix without indexed form
        db 0x78, 0, 0, 0, 0, 0
        db 0x70, 0, 0, 0, 0, 0
        db 0x77, 0, 0, 0, 0, 0
        db 0x7e, 0, 0, 0, 0, 0
        db 0xdd, 0x7e, 0x05, 0, 0, 0
        db 0xdd, 0x70, 0x05, 0, 0, 0
        db 0xdd, 0x66, 0x05, 0, 0, 0
        db 0xdd, 0x7c, 0, 0, 0, 0
        db 0xdd, 0x3c, 0, 0, 0, 0
        ; conditional jumps, calls and returns: taken ones reach `jtaken` (A = 1)
        db 0xc2
        dw jtaken
        db 0, 0, 0
        db 0xca
        dw jtaken
        db 0, 0, 0
        db 0xd2
        dw jtaken
        db 0, 0, 0
        db 0xda
        dw jtaken
        db 0, 0, 0
        db 0xe2
        dw jtaken
        db 0, 0, 0
        db 0xea
        dw jtaken
        db 0, 0, 0
        db 0xf2
        dw jtaken
        db 0, 0, 0
        db 0xfa
        dw jtaken
        db 0, 0, 0
        db 0xc4
        dw jtaken
        db 0, 0, 0
        db 0xcc
        dw jtaken
        db 0, 0, 0
        db 0xd4
        dw jtaken
        db 0, 0, 0
        db 0xdc
        dw jtaken
        db 0, 0, 0
        db 0xe4
        dw jtaken
        db 0, 0, 0
        db 0xec
        dw jtaken
        db 0, 0, 0
        db 0xf4
        dw jtaken
        db 0, 0, 0
        db 0xfc
        dw jtaken
        db 0, 0, 0
        db 0x20, jtaken - stub - 2, 0, 0, 0, 0
        db 0x28, jtaken - stub - 2, 0, 0, 0, 0
        db 0x30, jtaken - stub - 2, 0, 0, 0, 0
        db 0x38, jtaken - stub - 2, 0, 0, 0, 0
        db 0x10, jtaken - stub - 2, 0, 0, 0, 0
        ; returns: a taken one leaves A = x, a failing one runs LD A,1
        db 0xc0, 0x3e, 0x01, 0, 0, 0
        db 0xc8, 0x3e, 0x01, 0, 0, 0
        db 0xd0, 0x3e, 0x01, 0, 0, 0
        db 0xd8, 0x3e, 0x01, 0, 0, 0
        db 0xe0, 0x3e, 0x01, 0, 0, 0
        db 0xe8, 0x3e, 0x01, 0, 0, 0
        db 0xf0, 0x3e, 0x01, 0, 0, 0
        db 0xf8, 0x3e, 0x01, 0, 0, 0
        db 0xff

        ds 0x0800 - $
wordtab:
        db 0x09, 0, 0, 0, 0, 0
        db 0x19, 0, 0, 0, 0, 0
        db 0x29, 0, 0, 0, 0, 0
        db 0xed, 0x4a, 0, 0, 0, 0
        db 0xed, 0x5a, 0, 0, 0, 0
        db 0xed, 0x6a, 0, 0, 0, 0
        db 0xed, 0x42, 0, 0, 0, 0
        db 0xed, 0x52, 0, 0, 0, 0
        db 0xed, 0x62, 0, 0, 0, 0
        db 0x03, 0, 0, 0, 0, 0
        db 0x0b, 0, 0, 0, 0, 0
        db 0x13, 0, 0, 0, 0, 0
        db 0x1b, 0, 0, 0, 0, 0
        db 0x23, 0, 0, 0, 0, 0
        db 0x2b, 0, 0, 0, 0, 0
        db 0xeb, 0, 0, 0, 0, 0
        db 0xdd, 0x09, 0xdd, 0xe5, 0xe1, 0
        db 0xdd, 0x19, 0xdd, 0xe5, 0xe1, 0
        db 0xdd, 0x29, 0xdd, 0xe5, 0xe1, 0
        db 0xdd, 0x23, 0xdd, 0xe5, 0xe1, 0
        db 0xff

        ds 0x1000 - $
start:  ld sp, 0xff00
        ld hl, 0
        ld (ck), hl
        ld hl, bytetab
        ld de, runbyte
        call table
        ld hl, wordtab
        ld de, runword
        call table
        call blocks
        halt

; Runs every entry of the table at HL with the runner at DE.
table:  ld (tptr), hl
        ld (runner + 1), de
tnext:  ld hl, (tptr)
        ld a, (hl)
        cp 0xff
        ret z
        ld de, stub
        ld bc, 6
        ldir
        ld (tptr), hl
        xor a
cloop:  ld (cval), a
        ld hl, data
xloop:  ld (xptr), hl
        ld hl, data
yloop:  ld (yptr), hl
        call runner
        ld hl, (yptr)
        inc hl
        ld a, l
        cp (data + 16) & 0xff
        jr nz, yloop
        ld hl, (xptr)
        inc hl
        ld a, l
        cp (data + 16) & 0xff
        jr nz, xloop
        ld a, (cval)
        inc a
        cp 2
        jr nz, cloop
        jr tnext
runner: jp 0

; E = ((x + y) & 0xfe) | carry with x in A and y in B.
flagsin:
        add a, b
        and 0xfe
        ld e, a
        ld a, (cval)
        or e
        ld e, a
        ret

runbyte:
        ld hl, (yptr)
        ld b, (hl)
        ld a, b
        ld (cell), a
        ld hl, (xptr)
        ld c, (hl)
        ld a, c
        call flagsin
        ld d, c
        push de
        ld hl, cell
        ld ix, cell - 5
        ld iy, cell + 3
        ld de, 0x1234
        pop af
        call stub
        jp saveall

runword:
        ld hl, (yptr)
        ld b, (hl)
        ld a, b
        ld (cell), a
        ld hl, (xptr)
        ld c, (hl)
        ld a, c
        call flagsin
        ld d, c
        push de
        ld h, c
        ld l, b
        push hl
        pop ix
        ld d, b
        ld e, b
        pop af
        call stub
        jp saveall

; Folds F, A, C, B, E, D, L, H and (cell) into ck.
saveall:
        ld (save + 2), bc
        ld (save + 4), de
        ld (save + 6), hl
        push af
        pop hl
        ld (save), hl
        ld a, (cell)
        ld (save + 8), a
        ld hl, save
        ld b, 9
foldl:  ld a, (hl)
        push hl
        call fold
        pop hl
        inc hl
        djnz foldl
        ret

; CRC-16 (polynomial 0x1021) of A into ck, byte at a time without a table:
; x = (ck >> 8) ^ A; x ^= x >> 4; ck = (ck << 8) ^ (x << 12) ^ (x << 5) ^ x.
; Keeps BC and DE; ends with the flags of the XOR that makes the low byte.
fold:   push de
        ld hl, (ck)
        xor h
        ld d, a
        rrca
        rrca
        rrca
        rrca
        and 0x0f
        xor d
        ld d, a
        rlca
        rlca
        rlca
        rlca
        and 0xf0
        xor l
        ld h, a
        ld a, d
        rrca
        rrca
        rrca
        ld e, a
        and 0x1f
        xor h
        ld h, a
        ld a, e
        and 0xe0
        xor d
        ld l, a
        ld (ck), hl
        pop de
        ret

; Block instructions over the data.
blocks: ld hl, data
        ld de, buf
        ld bc, 16
        ld a, 0x3c
        ldir
        call saveall
        ld hl, data + 15
        ld de, buf + 31
        ld bc, 16
        ld a, 0x91
        lddr
        call saveall
        ld hl, buf
        ld b, 32
bfold:  ld a, (hl)
        push hl
        push bc
        call fold
        pop bc
        pop hl
        inc hl
        djnz bfold
        ld hl, data
        ld (xptr), hl
cpl1:   ld hl, (xptr)
        ld a, (hl)
        ld hl, data
        ld bc, 16
        cpir
        call saveall
        ld hl, (xptr)
        inc hl
        ld (xptr), hl
        ld a, l
        cp (data + 16) & 0xff
        jr nz, cpl1
        ld a, 0x33
        ld hl, data
        ld bc, 16
        cpir
        call saveall
        ld a, 0x7f
        ld hl, data + 15
        ld bc, 16
        cpdr
        call saveall
        ret

        ds 0x2010 - $
cell:   db 0

        ds 0x2800 - $
stub:   db 0, 0, 0, 0, 0, 0
        ret
jtaken: ld a, 1
        ret

        ds 0x2840 - $
ck:     dw 0
cval:   db 0
xptr:   dw 0
yptr:   dw 0
tptr:   dw 0
save:   db 0, 0, 0, 0, 0, 0, 0, 0, 0

        ds 0x2900 - $
buf:    db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
