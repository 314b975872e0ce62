// i386 control transfers of the one-byte map: near and far returns, ENTER/LEAVE, INT3/INT/INTO,
// IRET, LOOP/JCXZ, relative CALL/JMP, direct far CALL/JMP and HLT. The handlers take the real
// (and virtual-8086) paths of the far transfers themselves; protected mode goes to the checked
// protected-mode routines (i386_internal.h).
#include "Emulator/i386/i386_internal.h"

namespace {

// The real path is taken when CR0 bit 0 is clear, or when bit 17 of eflags_keep is set for
// virtual-8086 mode.
inline bool far_real_path(const i386_state* s) {
    return !(s->cr[0] & 1) || (s->eflags_keep & 0x00020000u);
}

// A byte such as 0xFE becomes 0xFFFFFFFE, that is -2, so adding it to eip moves eip backwards.
inline uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(uint8_t(v)))); }
inline uint32_t sext16(uint32_t v) { return uint32_t(int32_t(int16_t(uint16_t(v)))); }

inline void load_cs(i386_state* s, uint32_t selector) {
    // The selector must be stored before the reload, which rebuilds the CS segment state from it.
    s->seg[I386_CS].selector = uint16_t(selector);
    i386_reload_segment(s, I386_CS);
}

// Adds to SP alone (16-bit handlers) or to ESP (32-bit handlers), whatever SS.is32.
template <int W>
inline void release_stack(i386_state* s, uint32_t bytes) {
    if (W == 16)
        i386_set_reg16(s, 2 * I386_ESP, s->gpr[I386_ESP] + bytes);
    else
        s->gpr[I386_ESP] += bytes;
}

// Near jump by a displacement: a 16-bit handler in a 16-bit code segment wraps at 64 KiB.
template <int W>
inline void jump_near(i386_state* s, uint32_t disp) {
    s->eip += disp;
    // For example, eip 0xFFF0 plus 0x20 gives 0x10010, which wraps to 0x0010.
    if (W == 16 && !s->seg[I386_CS].is32) s->eip &= 0xFFFF;
    // Fetching must follow the new eip, so this runs after every change to it.
    i386_refresh_fetch(s);
}

template <int W>
void ret_near(i386_state* s) {
    s->eip = i386_pop_w(s, W);
    i386_refresh_fetch(s);
    i386_charge(s, 178);
}

template <int W>
void ret_near_imm(i386_state* s) {
    // The release count is fetched before the pop and applied after it, so the freed bytes lie
    // above the return address. For W 16 and an immediate of 4, SP grows by 6.
    uint32_t imm = i386_fetch_word(s);
    s->eip = i386_pop_w(s, W);
    release_stack<W>(s, imm);
    i386_refresh_fetch(s);
    i386_charge(s, 179);
}

template <int W>
void enter(i386_state* s) {
    uint32_t frame_size = i386_fetch_word(s);
    // The nesting level is 5 bits (0 to 31), and the frame size is a 16-bit immediate.
    uint32_t level = i386_fetch_byte(s) & 0x1F;
    const uint32_t ss_base = s->seg[I386_SS].base;
    i386_push_w(s, W, W == 16 ? (s->gpr[I386_EBP] & 0xFFFF) : s->gpr[I386_EBP]);
    // The new frame pointer is the stack pointer after EBP is pushed. It is the full ESP only when
    // both the handler and SS are 32-bit.
    uint32_t frame = (W == 32 && s->seg[I386_SS].is32) ? s->gpr[I386_ESP] : (s->gpr[I386_ESP] & 0xFFFF);
    if (level > 0) {
        // Level L copies L - 1 outer frame pointers, walking EBP down by the operand size. The
        // reads use the SS base captured before the loop, and EBP is overwritten with frame
        // afterwards.
        for (uint32_t i = 1; i < level; ++i) {
            uint32_t v;
            if (W == 16) {
                i386_set_reg16(s, 2 * I386_EBP, s->gpr[I386_EBP] - 2);
                v = i386_read16(s, ss_base + (s->gpr[I386_EBP] & 0xFFFF));
            } else {
                s->gpr[I386_EBP] -= 4;
                v = i386_read32(s, ss_base + s->gpr[I386_EBP]);
            }
            i386_push_w(s, W, v);
        }
        i386_push_w(s, W, frame);
    }
    if (W == 16) i386_set_reg16(s, 2 * I386_EBP, frame);
    else s->gpr[I386_EBP] = frame;
    // The frame size is subtracted from ESP or from SP alone, depending on SS.is32, whatever the
    // operand size.
    if (s->seg[I386_SS].is32) s->gpr[I386_ESP] -= frame_size;
    else i386_set_reg16(s, 2 * I386_ESP, s->gpr[I386_ESP] - frame_size);
    i386_charge(s, 193);
}

template <int W>
void leave(i386_state* s) {
    uint32_t v;
    if (s->seg[I386_SS].is32) {
        // The saved value is read at the old EBP before ESP moves, and EBP is replaced last.
        // Reordering these steps would read from the wrong place.
        v = i386_read_w(s, s->seg[I386_SS].base + s->gpr[I386_EBP], W);
        // ESP ends one operand size above the old EBP, as if the saved value had been popped.
        s->gpr[I386_ESP] = s->gpr[I386_EBP] + W / 8;
    } else {
        v = i386_read_w(s, s->seg[I386_SS].base + (s->gpr[I386_EBP] & 0xFFFF), W);
        i386_set_reg16(s, 2 * I386_ESP, s->gpr[I386_EBP] + W / 8);
    }
    if (W == 16) i386_set_reg16(s, 2 * I386_EBP, v);
    else s->gpr[I386_EBP] = v;
    i386_charge(s, 194);
}

template <int W, bool IMM>
void ret_far(i386_state* s) {
    // The immediate is fetched ahead of the mode test, because both paths need it.
    uint32_t imm = IMM ? i386_fetch_word(s) : 0;
    if (far_real_path(s)) {
        s->eip = i386_pop_w(s, W);
        // EIP is popped before CS, and the popped CS value is cut to 16 bits.
        load_cs(s, i386_pop_w(s, W) & 0xFFFF);
        i386_refresh_fetch(s);
        if (IMM) release_stack<W>(s, imm);
    } else {
        i386_retf_protected(s, imm, W == 32);
    }
    i386_charge(s, IMM ? 181 : 180);
}

void int3(i386_state* s) {
    // INT3 and INT n charge before entering the interrupt, while INTO charges after it.
    i386_charge(s, 196);
    i386_enter_interrupt(s, 3, 1, 0);
}

void int_imm(i386_state* s) {
    int vector = i386_fetch_byte(s);
    i386_charge(s, 195);
    i386_enter_interrupt(s, vector, 1, 0);
}

void into(i386_state* s) {
    if (s->of) {
        i386_enter_interrupt(s, 4, 1, 0);
        i386_charge(s, 197);
    } else {
        i386_charge(s, 198);
    }
}

template <int W>
void iret(i386_state* s) {
    // This tests only CR0 bit 0, unlike far_real_path, so eflags_keep bit 17 has no effect on the
    // choice.
    if (s->cr[0] & 1) {
        i386_iret_protected(s, W == 32);
    } else {
        s->eip = i386_pop_w(s, W);
        uint32_t sel = i386_pop_w(s, W) & 0xFFFF;
        // The selector is stored before the flags are decomposed and CS is reloaded after, so the
        // reload sees the new selector.
        s->seg[I386_CS].selector = uint16_t(sel);
        i386_decompose_eflags(s, i386_pop_w(s, W));
        i386_reload_segment(s, I386_CS);
        i386_refresh_fetch(s);
    }
    i386_charge(s, 201);
}

enum { LOOPNE, LOOPE, LOOP };

template <int W, int KIND>
void loop(i386_state* s) {
    uint32_t disp = sext8(i386_fetch_byte(s));
    uint32_t count;
    // The counter is ECX only when both the handler and the address size are 32-bit; otherwise it
    // is CX. The decrement writes the register directly and leaves the flags alone.
    if (W == 32 && s->address32) {
        count = --s->gpr[I386_ECX];
    } else {
        i386_set_reg16(s, 2 * I386_ECX, s->gpr[I386_ECX] - 1);
        count = s->gpr[I386_ECX] & 0xFFFF;
    }
    // The counter is tested after the decrement: CX 1 becomes 0 and does not jump, while CX 0
    // becomes 0xFFFF and does jump.
    bool go = count != 0 && (KIND == LOOP || (KIND == LOOPE ? s->zf != 0 : s->zf == 0));
    if (go) jump_near<W>(s, disp);
    // The charge depends only on the kind of loop, not on whether the jump was taken.
    i386_charge(s, KIND == LOOP ? 188 : KIND == LOOPE ? 189 : 190);
}

template <int W>
void jcxz(i386_state* s) {
    uint32_t disp = sext8(i386_fetch_byte(s));
    // Unlike loop, the counter width here follows the operand size alone.
    uint32_t count = W == 16 ? (s->gpr[I386_ECX] & 0xFFFF) : s->gpr[I386_ECX];
    if (count == 0) {
        jump_near<W>(s, disp);
        i386_charge(s, 186);
    } else {
        i386_charge(s, 187);
    }
}

template <int W>
void call_rel(i386_state* s) {
    // The displacement is fetched first, so the pushed eip is the address of the next instruction.
    uint32_t disp = W == 16 ? sext16(i386_fetch_word(s)) : i386_fetch_dword(s);
    i386_push_w(s, W, W == 16 ? (s->eip & 0xFFFF) : s->eip);
    jump_near<W>(s, disp);
    i386_charge(s, 165);
}

template <int W>
void jmp_rel(i386_state* s) {
    uint32_t disp = W == 16 ? sext16(i386_fetch_word(s)) : i386_fetch_dword(s);
    jump_near<W>(s, disp);
    i386_charge(s, 172);
}

// Short jumps move eip and fetch_linear together and skip the fetch-region lookup.
void jmp_rel8(i386_state* s) {
    uint32_t disp = sext8(i386_fetch_byte(s));
    // Unlike jump_near, eip is not masked to 16 bits here.
    s->eip += disp;
    s->fetch_linear += disp;
    i386_charge(s, 171);
}

template <int W>
void jmp_far(i386_state* s) {
    uint32_t offset = i386_fetch_w(s, W);
    // The offset precedes the selector in the instruction bytes, so the fetch order must stay as
    // written.
    uint16_t sel = i386_fetch_word(s);
    if (far_real_path(s)) {
        s->eip = offset;
        s->seg[I386_CS].selector = sel;
        s->cs_far_loaded = 1;
        i386_reload_segment(s, I386_CS);
        i386_refresh_fetch(s);
    } else {
        i386_far_jump_protected(s, sel, offset, W == 32);
    }
    i386_charge(s, 175);
}

template <int W>
void call_far(i386_state* s) {
    uint32_t offset = i386_fetch_w(s, W);
    uint16_t sel = i386_fetch_word(s);
    if (far_real_path(s)) {
        // CS is pushed before the return offset, so ret_far pops the offset first.
        i386_push_w(s, W, s->seg[I386_CS].selector);
        i386_push_w(s, W, W == 16 ? (s->eip & 0xFFFF) : s->eip);
        s->seg[I386_CS].selector = sel;
        s->cs_far_loaded = 1;
        s->eip = offset;
        i386_reload_segment(s, I386_CS);
    } else {
        i386_far_call_protected(s, sel, offset, W == 32);
    }
    i386_charge(s, 168);
    // Fetching is refreshed after the charge on both paths.
    i386_refresh_fetch(s);
}

void hlt(i386_state* s) {
    s->halted = 1;
    i386_charge(s, 202);
    // The remaining budget is cut to zero only when positive; a negative balance is left as is.
    if (s->cycles_left > 0) s->cycles_left = 0;
}

#define BOTH(op, h) {op, I386_OP_VALID, h, h}
// SIZED gives the 16-bit instance to 16-bit operand size and the 32-bit instance to 32-bit operand
// size.
#define SIZED(op, h) {op, I386_OP_VALID, h<16>, h<32>}

// Opcodes appear in ascending order, and 0x9A shares its layout with 0xEA.
const i386_opcode_entry control_entries[] = {
    {0x9A, I386_OP_VALID, call_far<16>, call_far<32>},
    SIZED(0xC2, ret_near_imm),
    SIZED(0xC3, ret_near),
    SIZED(0xC8, enter),
    SIZED(0xC9, leave),
    {0xCA, I386_OP_VALID, ret_far<16, true>, ret_far<32, true>},
    {0xCB, I386_OP_VALID, ret_far<16, false>, ret_far<32, false>},
    BOTH(0xCC, int3),
    BOTH(0xCD, int_imm),
    BOTH(0xCE, into),
    SIZED(0xCF, iret),
    {0xE0, I386_OP_VALID, loop<16, LOOPNE>, loop<32, LOOPNE>},
    {0xE1, I386_OP_VALID, loop<16, LOOPE>, loop<32, LOOPE>},
    {0xE2, I386_OP_VALID, loop<16, LOOP>, loop<32, LOOP>},
    SIZED(0xE3, jcxz),
    SIZED(0xE8, call_rel),
    SIZED(0xE9, jmp_rel),
    SIZED(0xEA, jmp_far),
    BOTH(0xEB, jmp_rel8),
    BOTH(0xF4, hlt),
};

}  // namespace

// The count is derived from the array size.
extern const i386_opcode_family i386_ops_control_family = {
    control_entries, sizeof(control_entries) / sizeof(control_entries[0])};
