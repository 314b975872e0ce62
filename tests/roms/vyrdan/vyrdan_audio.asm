; Stand-in sound CPU program of the first game's board (file of 0x20000 bytes: 0x0000-0x1FFF at
; Z80 0x0000, then the two 32 KB banks at 0x10000 and 0x18000, unused here).
; Starts a steady 440 Hz tone on YM3812 channel 0, then watches the main CPU's latch: every new
; command byte plays ADPCM phrase 1 on OKIM6295 voice 0.

LAST_CMD:       equ 0x2000

        org 0x0000
        di
        ld sp, 0x2800
        ld hl, ymtab
ymloop: ld a, (hl)
        cp 0xff
        jr z, ymdone
        ld (0x4008), a          ; register number
        inc hl
        ld a, (hl)
        ld (0x4009), a          ; value
        inc hl
        jr ymloop
ymdone:
        ld a, (0x4010)
        ld (LAST_CMD), a
poll:   ld a, (0x4010)
        ld hl, LAST_CMD
        cp (hl)
        jr z, poll
        ld (hl), a
        ld a, (0x6000)          ; voice 0 still playing: stop it first
        and 0x01
        jr z, play
        ld a, 0x08
        ld (0x6000), a
play:   ld a, 0x81              ; phrase 1
        ld (0x6000), a
        ld a, 0x10              ; voice 0, full volume
        ld (0x6000), a
        jr poll

; Channel 0: the modulator fully attenuated, the carrier a sustained sine at
; F-number 0x244, block 4 (580 x 49716 / 2^16 = 440 Hz).
ymtab:  db 0x01, 0x00
        db 0x20, 0x21, 0x23, 0x21   ; sustained envelopes, multiple 1
        db 0x40, 0x3f, 0x43, 0x00   ; modulator silent, carrier loudest
        db 0x60, 0xf0, 0x63, 0xf0   ; fastest attack, no decay
        db 0x80, 0x00, 0x83, 0x00   ; sustain at the top
        db 0xe0, 0x00, 0xe3, 0x00   ; sine waves
        db 0xc0, 0x00
        db 0xa0, 0x44
        db 0xb0, 0x32               ; key on, block 4, F-number bits 8-9 = 2
        db 0xff

        ds 0x20000 - $
