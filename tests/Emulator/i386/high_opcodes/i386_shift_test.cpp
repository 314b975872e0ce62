// Shift, rotate and double-shift instructions against a bit-by-bit model of the documented
// behaviour: every operation, width and count 0-31 (and counts above 31, which are masked).
#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

// Holds the six flags as 0/1 bytes; model updates them in place, and the fixture copies them to
// and from the core's state.
struct Flags {
    uint8_t cf, of, sf, zf, pf, af;
};

// One bit per step, as the operations are defined. Flags not written keep their values: OF is
// written for a count of 1 only, SF/ZF/PF by the shifts only, AF never.
uint32_t model(int op, int w, uint32_t v, int count, Flags& f) {
    // msb is the sign bit of the w-bit operand (0x80 for w = 8); m, applied after each left step,
    // drops the bit pushed past the width.
    const uint32_t msb = 1u << (w - 1), m = mask_of(w);
    v &= m;
    // A count of 0 leaves the value and every flag as they came in.
    if (count == 0) return v;
    // The operand and CF from before the loop are kept because the count-1 OF rules for RCR and
    // SHR depend on them, not on the result.
    const uint32_t in = v;
    const uint8_t cf_in = f.cf;
    for (int i = 0; i < count; ++i) {
        uint32_t out;
        switch (op) {
        case 0: out = (v & msb) != 0; v = ((v << 1) | out) & m; f.cf = uint8_t(out); break;
        case 1: out = v & 1; v = (v >> 1) | (out ? msb : 0); f.cf = uint8_t(out); break;
        // RCL feeds the old CF in at bit 0, so w + 1 steps bring value and CF back to where they
        // began: RCL of 0x5A on 8 bits by 9 returns 0x5A with CF unchanged.
        case 2: out = (v & msb) != 0; v = ((v << 1) | f.cf) & m; f.cf = uint8_t(out); break;
        case 3: out = v & 1; v = (v >> 1) | (f.cf ? msb : 0); f.cf = uint8_t(out); break;
        case 5: f.cf = uint8_t(v & 1); v >>= 1; break;
        // SAR copies the sign bit back in, so a negative value fills with ones: 0x80 on 8 bits by
        // 12 gives 0xFF with CF 1.
        case 7: f.cf = uint8_t(v & 1); v = (v >> 1) | (v & msb); break;
        // SHL/SAL (ops 4 and 6): counts at or above the width empty the value. SHL of 0x01 on 8
        // bits by 8 leaves 0 with CF 1; SHL of 0xFF by 9 leaves 0 with CF 0, since the ninth step
        // shifts out a zero.
        default: f.cf = (v & msb) != 0; v = (v << 1) & m; break;
        }
    }
    const uint8_t top = (v & msb) != 0;
    if (count == 1) {
        switch (op) {
        // For the left operations OF is the new sign bit XOR the bit just moved into CF, so it is
        // set when the sign changed.
        case 0: case 2: case 4: case 6: f.of = top ^ f.cf; break;
        // ROR compares the two top bits of the result.
        case 1: f.of = top ^ uint8_t((v >> (w - 2)) & 1); break;
        // RCR takes the old sign bit XOR the CF from before the step.
        case 3: f.of = uint8_t((in & msb) != 0) ^ cf_in; break;
        // SHR sets OF to the operand's original sign bit; SAR falls to the default and clears it.
        case 5: f.of = (in & msb) != 0; break;
        default: f.of = 0; break;
        }
    }
    // Only ops 4-7 set SF, ZF and PF from the result; the rotates leave them as they were.
    if (op >= 4) {
        f.sf = top;
        f.zf = v == 0;
        f.pf = uint8_t(parity(v));
    }
    return v;
}

// Moves Flags into and out of the fixture's state s, so each run starts from the model's flag set
// and is checked against it.
class Shifts : public HighOpcodes {
protected:
    void load_flags(const Flags& f) {
        s.cf = f.cf; s.of = f.of; s.sf = f.sf; s.zf = f.zf; s.pf = f.pf; s.af = f.af;
    }
    Flags flags() const { return {s.cf, s.of, s.sf, s.zf, s.pf, s.af}; }
};

// Builds the failure label, e.g. "SHL8 00000081 by 3 (register, CL)"; the names follow the op
// order used by model and by the ModR/M reg field.
std::string describe(int op, int w, uint32_t v, int count, const char* form) {
    static const char* names[8] = {"ROL", "ROR", "RCL", "RCR", "SHL", "SHR", "SAL", "SAR"};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%d %08X by %d (%s)", names[op], w, v, count, form);
    return buf;
}

// Runs 3 widths × 8 operations × 8 values × 32 counts × 2 flag patterns, each once on a register
// and once on memory.
TEST_F(Shifts, EveryOperationWidthAndCountAgainstTheBitModel) {
    const uint32_t values[] = {0x00000000u, 0x00000001u, 0x80000081u, 0xFFFFFFFFu, 0x12345678u, 0xA5C3E10Fu, 0x00008000u, 0x40000040u};
    for (int w : {8, 16, 32})
        for (int op = 0; op < 8; ++op)
            for (uint32_t value : values)
                for (int count = 0; count < 32; ++count)
                    for (uint8_t fl : {0, 1}) {
                        // The two patterns set alternate flags, so each flag is seen both as 0 and
                        // as 1, and an unwritten flag that changes is caught.
                        const Flags start{fl, uint8_t(!fl), fl, uint8_t(!fl), fl, uint8_t(!fl)};
                        // want starts equal to start so the flags the model leaves alone are
                        // expected unchanged.
                        Flags want = start;
                        const uint32_t expect = model(op, w, value, count, want);
                        const bool rotate = op < 4;
                        // Picks among three cost-table entries: one for a count of 0, one for
                        // RCL/RCR, one for the other operations; the memory form does the same
                        // below.
                        const int index_reg = count == 0 ? 3 : rotate && op >= 2 ? 115 : 113;
                        const int index_mem = count == 0 ? 7 : rotate && op >= 2 ? 116 : 114;
                        std::vector<uint8_t> pre;
                        // The 0x66 operand-size prefix selects the 32-bit operand, so the core
                        // runs with 16-bit default operands.
                        if (w == 32) pre.push_back(0x66);
                        // Group-2 opcodes: D2/D3 take the count from CL, C0/C1 from an immediate
                        // byte; the even opcode is the 8-bit form.
                        const uint8_t opc_cl = w == 8 ? 0xD2 : 0xD3, opc_imm = w == 8 ? 0xC0 : 0xC1;
                        // The reg field (bits 5-3) holds op, so 0-7 here select the same operation
                        // as in model.
                        const uint8_t modrm_reg = uint8_t(0xC3 | (op << 3));  // BL / BX / EBX
                        // mod 00 with rm 110 takes a 16-bit displacement, which follows in the
                        // instruction bytes.
                        const uint8_t modrm_mem = uint8_t(0x06 | (op << 3));  // [0x2000]

                        // Register form, count in CL with bits above 4 set (masked away).
                        load_flags(start);
                        s.gpr[I386_EBX] = 0xDEADBE00u | value;
                        // Bits above the operand are filled with a pattern that the check after
                        // the run expects to stay intact.
                        if (w == 8) s.gpr[I386_EBX] = 0xDEADBE00u | (value & 0xFF);
                        else if (w == 16) s.gpr[I386_EBX] = 0xDEAD0000u | (value & 0xFFFF);
                        else s.gpr[I386_EBX] = value;
                        // Only the low five bits count: count 5 gives CL 0xE5 and count 4 gives
                        // 0x24, both read as the plain count.
                        s.gpr[I386_ECX] = uint32_t(count) | (count % 2 ? 0xE0u : 0x20u);
                        std::vector<uint8_t> b = pre;
                        b.insert(b.end(), {opc_cl, modrm_reg});
                        // run returns the cycles charged, which are compared with the cost table.
                        int c = run(b);
                        const std::string what = describe(op, w, value, count, "register, CL");
                        ASSERT_EQ(s.gpr[I386_EBX] & mask_of(w), expect) << what;
                        // For 32 bits there are no bits above the operand, so the expected
                        // remainder is 0.
                        ASSERT_EQ(s.gpr[I386_EBX] & ~mask_of(w), w == 8 ? 0xDEADBE00u : w == 16 ? 0xDEAD0000u : 0u) << what;
                        Flags got = flags();
                        ASSERT_EQ(got.cf, want.cf) << what;
                        ASSERT_EQ(got.of, want.of) << what;
                        ASSERT_EQ(got.sf, want.sf) << what;
                        ASSERT_EQ(got.zf, want.zf) << what;
                        ASSERT_EQ(got.pf, want.pf) << what;
                        // The model never writes AF, so it must still equal the start value.
                        ASSERT_EQ(got.af, start.af) << what;
                        ASSERT_EQ(c, cost(index_reg)) << what;

                        // Memory form, immediate count (fetched after the displacement): one
                        // read, then the write-back, also for a count of 0.
                        load_flags(start);
                        bus.poke(0x2000, value, w);
                        b = pre;
                        // Displacement bytes 00 20 give address 0x2000 little-endian. The
                        // immediate adds 0, 32, 64 or 96 above the count; for example, count 6
                        // becomes 70 (0x46), which masks back to 6.
                        b.insert(b.end(), {opc_imm, modrm_mem, 0x00, 0x20, uint8_t(count + 32 * (count & 3))});
                        c = run(b);
                        const std::string what_m = describe(op, w, value, count, "memory, imm8");
                        ASSERT_EQ(bus.peek(0x2000, w), expect) << what_m;
                        // EIP must pass the whole instruction, prefix and immediate included.
                        ASSERT_EQ(s.eip, kCode + b.size()) << what_m;
                        // The bus must see exactly one read and one write of the operand.
                        ASSERT_EQ(bus.log.size(), 2u) << what_m;
                        ASSERT_EQ(bus.log[0], (Access{'R', w, 0x2000, value & mask_of(w)})) << what_m;
                        ASSERT_EQ(bus.log[1], (Access{'W', w, 0x2000, expect})) << what_m;
                        // The memory form checks CF, OF and ZF only; SF and PF are covered by the
                        // register form.
                        got = flags();
                        ASSERT_EQ(got.cf, want.cf) << what_m;
                        ASSERT_EQ(got.of, want.of) << what_m;
                        ASSERT_EQ(got.zf, want.zf) << what_m;
                        ASSERT_EQ(c, cost(index_mem)) << what_m;
                    }
}

TEST_F(Shifts, ByOneFormsAndDocumentedExamples) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t ebx_in;
        uint32_t ebx_out;
        int cf, of;
    } cases[] = {
        {{0xD0, 0xE3}, 0x81, 0x02, 1, 1},              // SHL BL,1
        {{0xD0, 0xC3}, 0x81, 0x03, 1, 1},              // ROL BL,1
        {{0xD1, 0xEB}, 0x8000, 0x4000, 0, 1},          // SHR BX,1
        {{0xD0, 0xFB}, 0x81, 0xC0, 1, 0},              // SAR BL,1
        {{0xC0, 0xC3, 12}, 0x12, 0x21, 1, 0},          // ROL BL,12 = ROL 4; OF kept
        {{0xC0, 0xFB, 12}, 0x80, 0xFF, 1, 0},          // SAR BL,12
        {{0xC0, 0xE3, 9}, 0xFF, 0x00, 0, 0},           // SHL BL,9
        {{0xC0, 0xE3, 8}, 0x01, 0x00, 1, 0},           // SHL BL,8: CF = bit 0
        {{0x66, 0xC1, 0xE3, 3}, 1, 8, 0, 0},           // SHL EBX,3
        {{0xC0, 0xD3, 9}, 0x5A, 0x5A, 0, 0},           // RCL BL,9: unchanged, CF kept
    };
    // Only CF and OF are reset before each case, so "kept" in the case comments means they stay 0.
    for (const Case& k : cases) {
        s.cf = 0;
        s.of = 0;
        s.gpr[I386_EBX] = k.ebx_in;
        run(k.bytes);
        EXPECT_EQ(s.gpr[I386_EBX], k.ebx_out) << int(k.bytes[0]) << "/" << int(k.bytes[1]);
        EXPECT_EQ(s.cf, k.cf) << int(k.bytes[1]);
        EXPECT_EQ(s.of, k.of) << int(k.bytes[1]);
    }
}

// SHLD/SHRD: counts 0 and out of range change nothing (but memory is written back); 16-bit SHLD
// by 16-31 rotates the source; 16-bit SHRD works for 1-15 only.
TEST_F(Shifts, DoubleShiftsWithTheirRangeRules) {
    // Each case gives the destination and the source whose bits fill in. SHLD of 0x0012 with
    // 0xF000 by 4 shifts the destination to 0x0120 and takes the source's top four bits, 0xF,
    // giving 0x012F; CF is the last bit shifted out, 0.
    struct Case {
        bool left;
        int w;
        uint32_t dst, src;
        int count;
        uint32_t result;
        int cf;  // -1: unchanged
    } cases[] = {
        {true, 16, 0x0012, 0xF000, 4, 0x012F, 0},
        {true, 16, 0x0012, 0xF000, 20, 0x000F, 0},
        {true, 16, 0x0013, 0xF000, 16, 0xF000, 1},
        {true, 16, 0x8001, 0x1234, 17, 0x2468, 0},
        {true, 16, 0x1234, 0xFFFF, 0, 0x1234, -1},
        {true, 16, 0x1234, 0xFFFF, 32, 0x1234, -1},
        {false, 16, 0x1234, 0xFFFF, 16, 0x1234, -1},
        {false, 16, 0x0003, 0x0001, 1, 0x8001, 1},
        {false, 16, 0x1234, 0xABCD, 15, 0x579A, 0},
        {false, 32, 0x00000001, 0x00000001, 1, 0x80000000, 1},
        {false, 32, 0x12345678, 0x9ABCDEF0, 16, 0xDEF01234, 0},
        {true, 32, 0x12345678, 0x9ABCDEF0, 16, 0x56789ABC, 0},
        {true, 32, 0x80000000, 0x00000000, 1, 0x00000000, 1},
        {true, 32, 0x12345678, 0x9ABCDEF0, 33, 0x12345678, -1},
        {false, 32, 0x12345678, 0x9ABCDEF0, 200, 0x12345678, -1},
    };
    // Each case runs four times: immediate or CL count, register or memory destination.
    for (const Case& k : cases)
        for (bool by_cl : {false, true})
            for (bool mem : {false, true}) {
                // These start at 1 so that clearing a flag the instruction must keep shows up.
                s.cf = 1;
                s.of = 1;
                s.zf = 1;
                s.af = 1;
                std::vector<uint8_t> b;
                if (k.w == 32) b.push_back(0x66);
                b.push_back(0x0F);
                // 0F A4/AC are SHLD/SHRD with an immediate count; adding 1 gives the CL-count
                // forms.
                b.push_back(uint8_t((k.left ? 0xA4 : 0xAC) + (by_cl ? 1 : 0)));
                s.gpr[I386_EBX] = k.src;  // reg field 3
                s.gpr[I386_ECX] = uint32_t(k.count);
                if (mem) {
                    // mod 00, reg 3, rm 110: a direct 16-bit address, followed by its bytes 00 20,
                    // i.e. 0x2000.
                    b.insert(b.end(), {0x1E, 0x00, 0x20});  // [0x2000], reg BX/EBX
                    bus.poke(0x2000, k.dst, k.w);
                } else {
                    // mod 11 with rm 0 puts the destination in AX/EAX.
                    b.push_back(0xD8);  // rm AX/EAX, reg BX/EBX
                    s.gpr[I386_EAX] = k.dst;
                }
                // The immediate count comes last, after any displacement; a count such as 200 fits
                // the byte and is expected to change nothing.
                if (!by_cl) b.push_back(uint8_t(k.count));
                int c = run(b);
                const std::string what = std::string(k.left ? "SHLD" : "SHRD") + std::to_string(k.w) + " by " +
                                         std::to_string(k.count) + (mem ? " mem" : " reg") + (by_cl ? " CL" : " imm");
                // The register result is masked to the width, so the upper half of EAX is ignored
                // in the 16-bit cases.
                uint32_t got = mem ? bus.peek(0x2000, k.w) : (s.gpr[I386_EAX] & mask_of(k.w));
                EXPECT_EQ(got, k.result) << what;
                // A case marked -1 expects CF to keep the 1 set above.
                EXPECT_EQ(int(s.cf), k.cf < 0 ? 1 : k.cf) << what;
                // OF and AF are expected to stay 1 in every case.
                EXPECT_EQ(s.of, 1) << what;
                EXPECT_EQ(s.af, 1) << what;
                // ZF and PF are checked against the result only when the instruction has an
                // effect; otherwise ZF must still be 1.
                if (k.cf >= 0) {
                    EXPECT_EQ(s.zf, (k.result & mask_of(k.w)) == 0) << what;
                    EXPECT_EQ(s.pf, parity(k.result)) << what;
                } else {
                    EXPECT_EQ(s.zf, 1) << what;
                }
                // Memory destinations show one read and one write even when the count changes
                // nothing.
                if (mem) {
                    ASSERT_EQ(bus.log.size(), 2u) << what;
                    EXPECT_EQ(bus.log[1].kind, 'W') << what;
                    EXPECT_EQ(c, cost(k.left ? 118 : 120)) << what;
                } else {
                    EXPECT_EQ(c, cost(k.left ? 117 : 119)) << what;
                }
            }
}

}  // namespace
