// Runs the assembled instruction-group checksum program (tests/roms/z80/z80_checksum.asm) on the
// core and compares its result with the checksum computed here from the same data and entries by
// a separate model of the documented instruction behaviour (flags worked out bit by bit, not from
// the core's tables).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/z80/z80.h"
#include "tests/support/TestSupport.h"

namespace {

// Addresses fixed by the program's layout.
constexpr uint16_t kData = 0x0100, kByteTable = 0x0200, kWordTable = 0x0800, kCell = 0x2010, kStub = 0x2800,
                   kCk = 0x2840;
// The 16 data bytes the program holds at kData, checked against the ROM byte for byte. Every entry
// runs once for each pair (x, y) drawn from them and for both carry values, which gives 2 × 16 ×
// 16 = 512 runs per entry.
constexpr uint8_t kData16[16] = {0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0x81, 0xff,
                                 0x55, 0xaa, 0x28, 0xd7, 0x99, 0x3c, 0x42, 0xe1};

// Bit masks of F. Y and X are bits 5 and 3, which most results copy straight from a value.
enum : uint8_t { S = 0x80, Z = 0x40, Y = 0x20, H = 0x10, X = 0x08, P = 0x04, N = 0x02, C = 0x01 };

// The registers an entry can change. cell stands for the byte at kCell, which (HL), (IX+5) and
// (IY−3) all reach in the byte-table setup. IX and IY are inputs only and are never folded.
struct M {
    uint8_t a, f, b, c, d, e, h, l, cell;
    uint16_t ix, iy;
};

// S, Y and X come straight from the value, and Z is set only for zero. For example, 0x28 gives Y|X
// = 0x28.
uint8_t sz53(uint8_t v) { return uint8_t((v & (S | Y | X)) | (v == 0 ? Z : 0)); }
// Adds P/V when the value has an even number of set bits. For example, 0x00 gives Z|P = 0x44.
uint8_t sz53p(uint8_t v) { return uint8_t(sz53(v) | (__builtin_popcount(v) % 2 == 0 ? P : 0)); }

// H is set when the low nibbles plus carry pass 0xF. P/V is set when both operands share a sign
// that the result lacks. For example, 0x7F + 0x01 = 0x80 gives S|H|P = 0x94 with no C.
uint8_t addFlags(uint8_t a, uint8_t v, int c, uint8_t& res) {
    const int r = a + v + c;
    res = uint8_t(r);
    return uint8_t(sz53(res) | (((a & 0xF) + (v & 0xF) + c) > 0xF ? H : 0) | ((~(a ^ v) & (a ^ res) & 0x80) ? P : 0) |
                   (r > 0xFF ? C : 0));
}

// N is always set, and H is set on a borrow out of the low nibble. P/V is set when the operand
// signs differ and the result's sign differs from a. For example, 0x00 − 0x01 = 0xFF gives
// S|Y|H|X|N|C = 0xBB with no P/V.
uint8_t subFlags(uint8_t a, uint8_t v, int c, uint8_t& res) {
    const int r = a - v - c;
    res = uint8_t(r);
    return uint8_t(sz53(res) | N | ((a & 0xF) < (v & 0xF) + c ? H : 0) | (((a ^ v) & (a ^ res) & 0x80) ? P : 0) |
                   (r < 0 ? C : 0));
}

// 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP.
void alu(M& m, int op, uint8_t v) {
    // The carry-in is read before the switch because ADD to SBC overwrite m.f.
    const int c = m.f & C;
    uint8_t r;
    switch (op) {
        case 0: m.f = addFlags(m.a, v, 0, r); m.a = r; break;
        case 1: m.f = addFlags(m.a, v, c, r); m.a = r; break;
        case 2: m.f = subFlags(m.a, v, 0, r); m.a = r; break;
        case 3: m.f = subFlags(m.a, v, c, r); m.a = r; break;
        // AND always sets H. AND, XOR and OR all take P/V from parity and clear N and C.
        case 4: m.a &= v; m.f = uint8_t(sz53p(m.a) | H); break;
        case 5: m.a ^= v; m.f = sz53p(m.a); break;
        case 6: m.a |= v; m.f = sz53p(m.a); break;
        // CP takes the subtraction flags but leaves A alone, and its Y and X come from the
        // operand. For example, A = 0x00 and v = 0x01 give 0xBB with Y|X replaced by 0x01's, so F
        // = 0x93.
        default: m.f = uint8_t((subFlags(m.a, v, 0, r) & ~(Y | X)) | (v & (Y | X))); break;
    }
}

// C is kept. H is set when the low nibble rolls over from F, and P/V only when 0x7F becomes 0x80.
uint8_t inc(M& m, uint8_t v) {
    const uint8_t r = uint8_t(v + 1);
    m.f = uint8_t((m.f & C) | sz53(r) | ((v & 0xF) == 0xF ? H : 0) | (v == 0x7F ? P : 0));
    return r;
}

// N is set and C is kept. H is set when the low nibble was 0, and P/V only when 0x80 becomes 0x7F.
uint8_t dec(M& m, uint8_t v) {
    const uint8_t r = uint8_t(v - 1);
    m.f = uint8_t((m.f & C) | sz53(r) | N | ((v & 0xF) == 0 ? H : 0) | (v == 0x80 ? P : 0));
    return r;
}

// 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA, 6 SLL, 7 SRL.
uint8_t rot(M& m, int op, uint8_t v) {
    // cin is the old carry, which only RL and RR shift in. cout is the bit shifted out. SRA keeps
    // bit 7, and SLL shifts in a 1.
    const int cin = m.f & C;
    int r = 0, cout = 0;
    switch (op) {
        case 0: cout = v >> 7; r = (v << 1) | cout; break;
        case 1: cout = v & 1; r = (v >> 1) | (cout << 7); break;
        case 2: cout = v >> 7; r = (v << 1) | cin; break;
        case 3: cout = v & 1; r = (v >> 1) | (cin << 7); break;
        case 4: cout = v >> 7; r = v << 1; break;
        case 5: cout = v & 1; r = (v >> 1) | (v & 0x80); break;
        case 6: cout = v >> 7; r = (v << 1) | 1; break;
        default: cout = v & 1; r = v >> 1; break;
    }
    // F is replaced outright: sz53p of the result plus the bit shifted out, with H and N cleared.
    // For example, SLL of 0x80 gives 0x01 and F = 0x01.
    m.f = uint8_t(sz53p(uint8_t(r)) | cout);
    return uint8_t(r);
}

// BIT n: bits 5 and 3 come from yx (the register, MEMPTR's high byte or the address's high byte).
void bit(M& m, int n, uint8_t v, uint8_t yx) {
    // set is the tested bit. When it is clear, Z and P/V are both set. S is set only for bit 7
    // when that bit is set. H is always set and C is kept.
    const bool set = (v >> n) & 1;
    m.f = uint8_t((m.f & C) | H | (set ? (n == 7 ? S : 0) : (Z | P)) | (yx & (Y | X)));
}

bool cond(int cc, uint8_t f) {
    // cc >> 1 selects Z, C, P/V or S, and an odd cc means "flag set". So cc 0 to 7 are NZ, Z, NC,
    // C, PO, PE, P, M; for example cc = 6 is true when S is clear.
    const bool flag[4] = {(f & Z) != 0, (f & C) != 0, (f & P) != 0, (f & S) != 0};
    return (cc & 1) ? flag[cc >> 1] : !flag[cc >> 1];
}

void daa(M& m) {
    const uint8_t a = m.a;
    const bool c = m.f & C, h = m.f & H, n = m.f & N;
    int diff = 0;
    // The correction adds 0x60 for the high digit when C is set or A > 0x99, and 0x06 for the low
    // digit when H is set or the low nibble is above 9. After a subtraction (N set) it is
    // subtracted instead.
    if (c || a > 0x99) diff |= 0x60;
    if (h || (a & 0xF) > 9) diff |= 0x06;
    const uint8_t r = uint8_t(n ? a - diff : a + diff);
    // After an addition, H is set when the low nibble was above 9. After a subtraction, it is set
    // only when H was set and the low nibble was below 6. For example, A = 0x9A with F = 0 becomes
    // A = 0x00 with F = Z|H|P|C = 0x55.
    const bool nh = n ? (h && (a & 0xF) < 6) : (a & 0xF) > 9;
    m.f = uint8_t(sz53p(r) | (c || a > 0x99 ? C : 0) | (nh ? H : 0) | (n ? N : 0));
    m.a = r;
}

uint16_t hl(const M& m) { return uint16_t((m.h << 8) | m.l); }
void setHl(M& m, uint16_t v) { m.h = uint8_t(v >> 8); m.l = uint8_t(v); }

// S, Z and P/V are kept and N is cleared. Y and X come from the result's high byte, and H from a
// carry out of bit 11. For example, 0x0FFF + 0x0001 sets only H.
uint16_t add16(M& m, uint16_t a, uint16_t v) {
    const int r = a + v;
    m.f = uint8_t((m.f & (S | Z | P)) | ((r >> 8) & (Y | X)) | (((a & 0xFFF) + (v & 0xFFF)) > 0xFFF ? H : 0) |
                  (r > 0xFFFF ? C : 0));
    return uint16_t(r);
}

// Unlike add16, every flag is taken from the 16-bit result. Z covers all 16 bits and P/V is the
// 16-bit signed overflow.
void adcHl(M& m, uint16_t v) {
    const uint16_t a = hl(m);
    const int c = m.f & C;
    const int r = a + v + c;
    const uint16_t res = uint16_t(r);
    m.f = uint8_t(((res >> 8) & (S | Y | X)) | (res == 0 ? Z : 0) | (((a & 0xFFF) + (v & 0xFFF) + c) > 0xFFF ? H : 0) |
                  ((~(a ^ v) & (a ^ res) & 0x8000) ? P : 0) | (r > 0xFFFF ? C : 0));
    setHl(m, res);
}

// The 16-bit counterpart of subFlags: N is set, and H is a borrow out of bit 11.
void sbcHl(M& m, uint16_t v) {
    const uint16_t a = hl(m);
    const int c = m.f & C;
    const int r = a - v - c;
    const uint16_t res = uint16_t(r);
    m.f = uint8_t(((res >> 8) & (S | Y | X)) | (res == 0 ? Z : 0) | N | ((a & 0xFFF) < (v & 0xFFF) + c ? H : 0) |
                  (((a ^ v) & (a ^ res) & 0x8000) ? P : 0) | (r < 0 ? C : 0));
    setHl(m, res);
}

// bytes is the 6-byte record of the program's table: the instruction bytes, zero-padded. run
// applies that instruction's effect to the model.
struct Entry {
    std::array<uint8_t, 6> bytes;
    std::function<void(M&)> run;
};

// The order here must be the order of the table at kByteTable. The test compares the records one
// by one, and the checksum folds the results in this order.
std::vector<Entry> byteEntries() {
    std::vector<Entry> t;
    auto add = [&](std::initializer_list<uint8_t> b, std::function<void(M&)> fn) {
        std::array<uint8_t, 6> bytes{};
        std::copy(b.begin(), b.end(), bytes.begin());
        t.push_back({bytes, std::move(fn)});
    };
    // These are the bytes of IX and IY as the byte-table setup leaves them. They serve as operands
    // for the IXH, IXL, IYH and IYL forms.
    const uint8_t ixh = uint8_t((kCell - 5) >> 8), ixl = uint8_t(kCell - 5);
    const uint8_t iyh = uint8_t((kCell + 3) >> 8), iyl = uint8_t(kCell + 3);
    // Opcode 0x80 + op × 8 is the ALU op on B. 0x86 is the same op on (HL), and 0xC6 takes an
    // immediate 0x5A. The immediate loop stops after OR, so CP n comes separately with 0x28.
    for (int op = 0; op < 8; ++op) add({uint8_t(0x80 + op * 8)}, [op](M& m) { alu(m, op, m.b); });
    for (int op = 0; op < 8; ++op) add({uint8_t(0x86 + op * 8)}, [op](M& m) { alu(m, op, m.cell); });
    for (int op = 0; op < 7; ++op) add({uint8_t(0xC6 + op * 8), 0x5A}, [op](M& m) { alu(m, op, 0x5A); });
    add({0xFE, 0x28}, [](M& m) { alu(m, 7, 0x28); });
    // Displacements 5 and 0xFD (−3) both land on kCell, because IX = kCell − 5 and IY = kCell + 3.
    add({0xDD, 0x86, 0x05}, [](M& m) { alu(m, 0, m.cell); });
    add({0xDD, 0x9E, 0x05}, [](M& m) { alu(m, 3, m.cell); });
    add({0xFD, 0x96, 0xFD}, [](M& m) { alu(m, 2, m.cell); });
    add({0xFD, 0xBE, 0xFD}, [](M& m) { alu(m, 7, m.cell); });
    add({0xDD, 0x84}, [ixh](M& m) { alu(m, 0, ixh); });
    add({0xDD, 0x95}, [ixl](M& m) { alu(m, 2, ixl); });
    add({0xFD, 0xA4}, [iyh](M& m) { alu(m, 4, iyh); });
    add({0xFD, 0xBD}, [iyl](M& m) { alu(m, 7, iyl); });

    add({0x04}, [](M& m) { m.b = inc(m, m.b); });
    add({0x05}, [](M& m) { m.b = dec(m, m.b); });
    add({0x3C}, [](M& m) { m.a = inc(m, m.a); });
    add({0x3D}, [](M& m) { m.a = dec(m, m.a); });
    add({0x34}, [](M& m) { m.cell = inc(m, m.cell); });
    add({0x35}, [](M& m) { m.cell = dec(m, m.cell); });
    add({0xDD, 0x34, 0x05}, [](M& m) { m.cell = inc(m, m.cell); });
    add({0xFD, 0x35, 0xFD}, [](M& m) { m.cell = dec(m, m.cell); });
    // INC IXH changes only flags in the model; the result is dropped because IX is never folded.
    add({0xDD, 0x24}, [ixh](M& m) { inc(m, ixh); });

    // The accumulator rotates keep S, Z and P/V, clear H and N, and take Y and X from the new A.
    const uint8_t keep = S | Z | P;
    // For RLCA the new bit 0 equals the old bit 7, so m.a & C is the carry out.
    add({0x07}, [keep](M& m) { m.a = uint8_t((m.a << 1) | (m.a >> 7)); m.f = uint8_t((m.f & keep) | (m.a & (Y | X | C))); });
    add({0x0F}, [keep](M& m) {
        const uint8_t c = m.a & 1;
        m.a = uint8_t((m.a >> 1) | (c << 7));
        m.f = uint8_t((m.f & keep) | (m.a & (Y | X)) | c);
    });
    add({0x17}, [keep](M& m) {
        const uint8_t c = m.a >> 7;
        m.a = uint8_t((m.a << 1) | (m.f & C));
        m.f = uint8_t((m.f & keep) | (m.a & (Y | X)) | c);
    });
    add({0x1F}, [keep](M& m) {
        const uint8_t c = m.a & 1;
        m.a = uint8_t((m.a >> 1) | ((m.f & C) << 7));
        m.f = uint8_t((m.f & keep) | (m.a & (Y | X)) | c);
    });
    add({0x27}, [](M& m) { daa(m); });
    // CPL keeps S, Z, P/V and C, sets H and N, and takes Y and X from the inverted A.
    add({0x2F}, [](M& m) { m.a = uint8_t(~m.a); m.f = uint8_t((m.f & (S | Z | P | C)) | H | N | (m.a & (Y | X))); });
    // SCF and CCF as this core defines them: bits 5 and 3 of A ORed into those of F.
    add({0x37}, [](M& m) { m.f = uint8_t((m.f & (S | Z | P)) | ((m.f | m.a) & (Y | X)) | C); });
    // CCF moves the old carry into H and inverts C.
    add({0x3F}, [](M& m) {
        const bool c = m.f & C;
        m.f = uint8_t((m.f & (S | Z | P)) | ((m.f | m.a) & (Y | X)) | (c ? H : C));
    });
    // NEG is modelled as 0 − A with subtraction flags.
    add({0xED, 0x44}, [](M& m) { uint8_t r; m.f = subFlags(0, m.a, 0, r); m.a = r; });

    // CB op × 8 rotates B. CB op × 8 + 6 rotates (HL), which is cell.
    for (int op = 0; op < 8; ++op) add({0xCB, uint8_t(op * 8)}, [op](M& m) { m.b = rot(m, op, m.b); });
    for (int op = 0; op < 8; ++op) add({0xCB, uint8_t(op * 8 + 6)}, [op](M& m) { m.cell = rot(m, op, m.cell); });
    add({0xCB, 0x07}, [](M& m) { m.a = rot(m, 0, m.a); });
    add({0xCB, 0x3F}, [](M& m) { m.a = rot(m, 7, m.a); });
    // For BIT n,B, bits 5 and 3 of F come from B itself.
    for (int n = 0; n < 8; ++n) add({0xCB, uint8_t(0x40 + n * 8)}, [n](M& m) { bit(m, n, m.b, m.b); });
    // CALL stub leaves MEMPTR = stub address: its high byte gives bits 5 and 3 of BIT n,(HL).
    add({0xCB, 0x46}, [](M& m) { bit(m, 0, m.cell, kStub >> 8); });
    add({0xCB, 0x7E}, [](M& m) { bit(m, 7, m.cell, kStub >> 8); });
    add({0xCB, 0x5F}, [](M& m) { bit(m, 3, m.a, m.a); });
    // RES and SET change only the operand; F is left alone.
    add({0xCB, 0x80}, [](M& m) { m.b &= 0xFE; });
    add({0xCB, 0xF8}, [](M& m) { m.b |= 0x80; });
    add({0xCB, 0x9E}, [](M& m) { m.cell &= 0xF7; });
    add({0xCB, 0xEE}, [](M& m) { m.cell |= 0x20; });

    // In the DD CB and FD CB forms, an operand field of 6 writes only the cell. Any other field
    // also stores the result in that register, so 00 also stores it in B.
    add({0xDD, 0xCB, 0x05, 0x06}, [](M& m) { m.cell = rot(m, 0, m.cell); });
    add({0xDD, 0xCB, 0x05, 0x00}, [](M& m) { m.cell = m.b = rot(m, 0, m.cell); });
    // Here bits 5 and 3 of F come from the high byte of the indexed address kCell, not from the
    // value tested.
    add({0xDD, 0xCB, 0x05, 0x46}, [](M& m) { bit(m, 0, m.cell, kCell >> 8); });
    add({0xDD, 0xCB, 0x05, 0x7E}, [](M& m) { bit(m, 7, m.cell, kCell >> 8); });
    add({0xDD, 0xCB, 0x05, 0xFE}, [](M& m) { m.cell |= 0x80; });
    add({0xDD, 0xCB, 0x05, 0xBF}, [](M& m) { m.cell = m.a = uint8_t(m.cell & 0x7F); });
    add({0xFD, 0xCB, 0xFD, 0x1E}, [](M& m) { m.cell = rot(m, 3, m.cell); });
    add({0xFD, 0xCB, 0xFD, 0x3A}, [](M& m) { m.cell = m.d = rot(m, 7, m.cell); });
    add({0xFD, 0xCB, 0xFD, 0x36}, [](M& m) { m.cell = rot(m, 6, m.cell); });
    add({0xFD, 0xCB, 0xFD, 0x8F}, [](M& m) { m.cell = m.a = uint8_t(m.cell & 0xFD); });

    // RRD moves the cell's low nibble into A and A's low nibble into the cell's high nibble, while
    // the cell's old high nibble drops to the low nibble. C is kept, S, Z and P/V come from the
    // new A, and H and N are cleared.
    add({0xED, 0x67}, [](M& m) {  // RRD
        const uint8_t v = m.cell;
        m.cell = uint8_t((m.a << 4) | (v >> 4));
        m.a = uint8_t((m.a & 0xF0) | (v & 0x0F));
        m.f = uint8_t((m.f & C) | sz53p(m.a));
    });
    // RLD works the other way: the cell's high nibble goes to A, and A's low nibble becomes the
    // cell's low nibble.
    add({0xED, 0x6F}, [](M& m) {  // RLD
        const uint8_t v = m.cell;
        m.cell = uint8_t((v << 4) | (m.a & 0x0F));
        m.a = uint8_t((m.a & 0xF0) | (v >> 4));
        m.f = uint8_t((m.f & C) | sz53p(m.a));
    });

    // Single block steps on (HL) = cell; LDI/LDD write to (DE) = 0x1234, which is not folded.
    for (int down = 0; down < 2; ++down) {
        // n = A + the byte moved. Y comes from bit 1 of n and X from bit 3. P/V stays set while BC
        // is not zero after its decrement. For example, A = 0 and cell = 0x0F give Y|X.
        add({0xED, uint8_t(down ? 0xA8 : 0xA0)}, [down](M& m) {
            const uint8_t n = uint8_t(m.a + m.cell);
            const int step = down ? -1 : 1;
            setHl(m, uint16_t(hl(m) + step));
            const uint16_t de = uint16_t(((m.d << 8) | m.e) + step), bc = uint16_t(((m.b << 8) | m.c) - 1);
            m.d = uint8_t(de >> 8), m.e = uint8_t(de), m.b = uint8_t(bc >> 8), m.c = uint8_t(bc);
            m.f = uint8_t((m.f & (S | Z | C)) | ((n & 0x02) << 4) | (n & X) | (bc != 0 ? P : 0));
        });
    }
    for (int down = 0; down < 2; ++down) {
        // S, Z and H come from A − (HL), and C is kept. Y and X come from n = A − (HL) − H, taking
        // Y from bit 1 and X from bit 3.
        add({0xED, uint8_t(down ? 0xA9 : 0xA1)}, [down](M& m) {
            const uint8_t v = m.cell, r = uint8_t(m.a - v);
            const bool h = (m.a & 0xF) < (v & 0xF);
            const uint8_t n = uint8_t(r - (h ? 1 : 0));
            setHl(m, uint16_t(hl(m) + (down ? -1 : 1)));
            const uint16_t bc = uint16_t(((m.b << 8) | m.c) - 1);
            m.b = uint8_t(bc >> 8), m.c = uint8_t(bc);
            m.f = uint8_t((m.f & C) | (r & S) | (r == 0 ? Z : 0) | (h ? H : 0) | N | (bc != 0 ? P : 0) |
                          ((n & 0x02) << 4) | (n & X));
        });
    }
    // The loads change no flags.
    add({0x78}, [](M& m) { m.a = m.b; });
    add({0x70}, [](M& m) { m.cell = m.b; });
    add({0x77}, [](M& m) { m.cell = m.a; });
    add({0x7E}, [](M& m) { m.a = m.cell; });
    add({0xDD, 0x7E, 0x05}, [](M& m) { m.a = m.cell; });
    add({0xDD, 0x70, 0x05}, [](M& m) { m.cell = m.b; });
    add({0xDD, 0x66, 0x05}, [](M& m) { m.h = m.cell; });
    add({0xDD, 0x7C}, [ixh](M& m) { m.a = ixh; });
    add({0xDD, 0x3C}, [](M& m) { m.a = inc(m, m.a); });  // no indexed form: plain INC A

    const uint8_t jlo = uint8_t(kStub + 7), jhi = uint8_t((kStub + 7) >> 8);  // jtaken follows stub's RET
    // The model sets A to 1 when JP cc is taken and leaves A unchanged otherwise.
    for (int cc = 0; cc < 8; ++cc) add({uint8_t(0xC2 + cc * 8), jlo, jhi}, [cc](M& m) { if (cond(cc, m.f)) m.a = 1; });
    // CALL cc uses the same rule and the same target as JP cc.
    for (int cc = 0; cc < 8; ++cc) add({uint8_t(0xC4 + cc * 8), jlo, jhi}, [cc](M& m) { if (cond(cc, m.f)) m.a = 1; });
    // JR cc has only the four conditions NZ, Z, NC and C, so cc stops at 3.
    for (int cc = 0; cc < 4; ++cc) add({uint8_t(0x20 + cc * 8), 5}, [cc](M& m) { if (cond(cc, m.f)) m.a = 1; });
    // DJNZ decrements B first and counts as taken when B is not zero.
    add({0x10, 5}, [](M& m) { if (--m.b != 0) m.a = 1; });
    // Each RET cc is followed by 3E 01, LD A,1. So A becomes 1 when the return is not taken and
    // execution falls through.
    for (int cc = 0; cc < 8; ++cc) add({uint8_t(0xC0 + cc * 8), 0x3E, 0x01}, [cc](M& m) { if (!cond(cc, m.f)) m.a = 1; });
    return t;
}

// The order here must match the table at kWordTable record for record.
std::vector<Entry> wordEntries() {
    std::vector<Entry> t;
    auto add = [&](std::initializer_list<uint8_t> b, std::function<void(M&)> fn) {
        std::array<uint8_t, 6> bytes{};
        std::copy(b.begin(), b.end(), bytes.begin());
        t.push_back({bytes, std::move(fn)});
    };
    // These helpers join and split register pairs in the M model.
    auto bc = [](const M& m) { return uint16_t((m.b << 8) | m.c); };
    auto de = [](const M& m) { return uint16_t((m.d << 8) | m.e); };
    auto setBc = [](M& m, uint16_t v) { m.b = uint8_t(v >> 8); m.c = uint8_t(v); };
    auto setDe = [](M& m, uint16_t v) { m.d = uint8_t(v >> 8); m.e = uint8_t(v); };
    add({0x09}, [=](M& m) { setHl(m, add16(m, hl(m), bc(m))); });
    add({0x19}, [=](M& m) { setHl(m, add16(m, hl(m), de(m))); });
    add({0x29}, [=](M& m) { setHl(m, add16(m, hl(m), hl(m))); });
    add({0xED, 0x4A}, [=](M& m) { adcHl(m, bc(m)); });
    add({0xED, 0x5A}, [=](M& m) { adcHl(m, de(m)); });
    add({0xED, 0x6A}, [=](M& m) { adcHl(m, hl(m)); });
    add({0xED, 0x42}, [=](M& m) { sbcHl(m, bc(m)); });
    add({0xED, 0x52}, [=](M& m) { sbcHl(m, de(m)); });
    add({0xED, 0x62}, [=](M& m) { sbcHl(m, hl(m)); });
    add({0x03}, [=](M& m) { setBc(m, uint16_t(bc(m) + 1)); });
    add({0x0B}, [=](M& m) { setBc(m, uint16_t(bc(m) - 1)); });
    add({0x13}, [=](M& m) { setDe(m, uint16_t(de(m) + 1)); });
    add({0x1B}, [=](M& m) { setDe(m, uint16_t(de(m) - 1)); });
    add({0x23}, [=](M& m) { setHl(m, uint16_t(hl(m) + 1)); });
    add({0x2B}, [=](M& m) { setHl(m, uint16_t(hl(m) - 1)); });
    // EX DE,HL swaps the pairs and leaves F unchanged.
    add({0xEB}, [=](M& m) { const uint16_t t = hl(m); setHl(m, de(m)); setDe(m, t); });
    // ADD IX,rr / INC IX, then PUSH IX; POP HL shows IX.
    add({0xDD, 0x09, 0xDD, 0xE5, 0xE1}, [=](M& m) { setHl(m, add16(m, m.ix, bc(m))); });
    add({0xDD, 0x19, 0xDD, 0xE5, 0xE1}, [=](M& m) { setHl(m, add16(m, m.ix, de(m))); });
    add({0xDD, 0x29, 0xDD, 0xE5, 0xE1}, [=](M& m) { setHl(m, add16(m, m.ix, m.ix)); });
    // INC IX changes no flags. Its result shows up only through HL, after the PUSH and POP.
    add({0xDD, 0x23, 0xDD, 0xE5, 0xE1}, [=](M& m) { setHl(m, uint16_t(m.ix + 1)); });
    return t;
}

// The checksum is a CRC-16 with polynomial 0x1021, taken most significant bit first, starting from
// 0. For example, fold(0x80) from 0 gives 0x9188.
struct Checksum {
    uint16_t ck = 0;
    void fold(uint8_t v) {  // CRC-16, polynomial 0x1021, bit by bit
        ck ^= uint16_t(v << 8);
        for (int k = 0; k < 8; ++k) ck = uint16_t((ck & 0x8000) ? (ck << 1) ^ 0x1021 : ck << 1);
    }
    // The program's fold leaves the flags of its final XOR.
    uint8_t flags() const { return sz53p(uint8_t(ck)); }
    // Each run adds nine bytes in the order F, A, C, B, E, D, L, H, cell, which must be the order
    // the program folds them in.
    void foldAll(const M& m) {
        for (uint8_t v : {m.f, m.a, m.c, m.b, m.e, m.d, m.l, m.h, m.cell}) fold(v);
    }
};

// Flags of the program's CP n.
uint8_t cpFlags(uint8_t a, uint8_t n) {
    // CP n is run on a zeroed model, so only A's value and n decide the flags.
    M m{};
    m.a = a;
    alu(m, 7, n);
    return m.f;
}

// Each entry is replayed over 512 starting states, and every final state is folded. The LDIR,
// LDDR, CPIR and CPDR runs that the program does last are then modelled.
uint16_t expectedChecksum(const std::vector<Entry>& bytes, const std::vector<Entry>& words) {
    Checksum sum;
    // The block-phase folds reuse the cell value left by the last entry run.
    uint8_t cell = 0;
    for (int table = 0; table < 2; ++table) {
        for (const Entry& e : table == 0 ? bytes : words) {
            for (int carry = 0; carry < 2; ++carry) {
                for (uint8_t x : kData16) {
                    for (uint8_t y : kData16) {
                        M m{};
                        m.a = x;
                        // The starting F is x + y with bit 0 cleared, plus the carry under test.
                        // For example, x = 0x01, y = 0x0F and carry 1 give 0x11.
                        m.f = uint8_t(((x + y) & 0xFE) | carry);
                        m.cell = y;
                        if (table == 0) {
                            // In the byte setup, HL points at kCell and IX and IY are offset so
                            // that their displacements also reach it. DE = 0x1234 is the LDI/LDD
                            // destination.
                            m.b = y, m.c = x, m.d = 0x12, m.e = 0x34;
                            setHl(m, kCell);
                            m.ix = uint16_t(kCell - 5);
                            m.iy = uint16_t(kCell + 3);
                        } else {
                            // In the word setup, every pair is built from x and y, and IX = (x <<
                            // 8) | y.
                            m.b = y, m.c = x, m.d = y, m.e = y, m.h = x, m.l = y;
                            m.ix = uint16_t((x << 8) | y);
                        }
                        e.run(m);
                        sum.foldAll(m);
                        cell = m.cell;
                    }
                }
            }
        }
    }

    // Block instructions. The program's last CP before them compared the table end marker.
    uint8_t f = cpFlags(0xFF, 0xFF);
    // buf models the 32-byte destination of the two block copies.
    uint8_t buf[32] = {};
    // Models a 16-byte LDIR or LDDR from kData16 into buf. The flags follow the last byte moved,
    // and HL and DE end one step past the last byte. The up copy ends with HL = 0x0110 and DE =
    // 0x2910.
    auto blockCopy = [&](bool up, uint8_t a, int from, int to) {
        uint16_t bc = 16;
        int src = from, dst = to;
        uint8_t v = 0;
        while (bc != 0) {
            v = kData16[src];
            buf[dst] = v;
            src += up ? 1 : -1;
            dst += up ? 1 : -1;
            --bc;
        }
        const uint8_t n = uint8_t(a + v);
        M m{};
        m.a = a;
        // f holds the flags before the block. S, Z and C pass through it unchanged.
        m.f = uint8_t((f & (S | Z | C)) | ((n & 0x02) << 4) | (n & X));  // BC ended at 0: P/V clear
        m.b = m.c = 0;
        m.d = uint8_t((0x2900 + dst) >> 8), m.e = uint8_t(0x2900 + dst);
        setHl(m, uint16_t(kData + src));
        m.cell = cell;
        sum.foldAll(m);
        // The program's fold leaves the flags of its final XOR, and those flags become the next
        // block's input.
        f = sum.flags();
    };
    // The first copy fills buf[0..15] upward. The second fills buf[16..31] downward from 31,
    // ending with HL = 0x00FF and DE = 0x290F.
    blockCopy(true, 0x3C, 0, 0);
    blockCopy(false, 0x91, 15, 31);
    // The 32 copied bytes are folded only after both copies.
    for (uint8_t v : buf) sum.fold(v);
    f = sum.flags();

    // Models CPIR or CPDR. The search stops on a match or when BC reaches 0, keeps the flags of
    // the last compare, and leaves HL one past the byte that stopped it. For example, searching up
    // for 0x10 stops at index 3 with HL = 0x0104, BC = 12, and Z and P/V set.
    auto search = [&](bool up, uint8_t a, int from) {
        uint16_t bc = 16;
        int at = from;
        uint8_t flags = 0;
        for (;;) {
            const uint8_t v = kData16[at];
            const uint8_t r = uint8_t(a - v);
            at += up ? 1 : -1;
            --bc;
            const bool h = (a & 0xF) < (v & 0xF);
            const uint8_t n = uint8_t(r - (h ? 1 : 0));
            flags = uint8_t((f & C) | (r & S) | (r == 0 ? Z : 0) | (h ? H : 0) | N | (bc != 0 ? P : 0) |
                            ((n & 0x02) << 4) | (n & X));
            if (bc == 0 || r == 0) break;
        }
        M m{};
        m.a = a;
        m.f = flags;
        m.b = uint8_t(bc >> 8), m.c = uint8_t(bc);
        setHl(m, uint16_t(kData + at));
        m.d = 0x29, m.e = 0x0F;  // DE as LDDR left it
        m.cell = cell;
        sum.foldAll(m);
        f = sum.flags();
    };
    // Each data byte is searched for from the start. The uint8_t casts keep only low bytes, so k =
    // 0 gives the flags of CP 0x01 against 0x10.
    for (int k = 0; k < 16; ++k) {
        search(true, kData16[k], 0);
        f = cpFlags(uint8_t(kData + k + 1), uint8_t(kData + 16));  // the loop's CP on the pointer
    }
    // 0x33 is not in the data, so all 16 bytes are compared and the search ends with BC = 0 and HL
    // = 0x0110. The downward search for 0x7F stops at index 4 with BC = 4.
    search(true, 0x33, 0);
    search(false, 0x7F, 15);
    return sum.ck;
}

// A flat 64 KiB memory that the core reaches through these two callbacks.
uint8_t g_mem[0x10000];
uint8_t readMem(uint32_t a) { return g_mem[a]; }
void writeMem(uint32_t a, uint8_t v) { g_mem[a] = v; }

// Loads the program and checks its data and tables against the model. It then runs the core until
// HALT and compares the stored checksum with the model's.
TEST(Z80Program, InstructionGroupChecksumMatchesTheModel) {
    const std::vector<uint8_t> rom = vytest::readFile(VY_TEST_BINARY_DIR "/z80_checksum.bin");
    // The ROM must reach past both checksum bytes.
    ASSERT_GT(rom.size(), size_t(kCk + 2));
    ASSERT_LE(rom.size(), sizeof g_mem);
    std::memset(g_mem, 0, sizeof g_mem);
    std::memcpy(g_mem, rom.data(), rom.size());

    // The program's data and entry tables are the ones modelled here.
    ASSERT_EQ(0, std::memcmp(g_mem + kData, kData16, sizeof kData16));
    const std::vector<Entry> bytes = byteEntries(), words = wordEntries();
    // A table ends at the first record whose first byte is 0xFF. Each 6-byte record must equal the
    // model's entry at the same position, and the counts must match.
    for (auto [table, list] : {std::make_pair(kByteTable, &bytes), std::make_pair(kWordTable, &words)}) {
        size_t k = 0;
        for (; g_mem[table + 6 * k] != 0xFF; ++k) {
            ASSERT_LT(k, list->size()) << "table at " << table << " has more entries than the model";
            ASSERT_EQ(0, std::memcmp(g_mem + table + 6 * k, (*list)[k].bytes.data(), 6))
                << "entry " << k << " of table " << table;
        }
        EXPECT_EQ(k, list->size()) << "table at " << table;
    }

    static z80_state s;
    std::memset(&s, 0, sizeof s);
    vytest::StdoutCapture quiet;  // the DD 3C entry logs each run
    z80_init(&s);
    s.read_memory = s.fetch_opcode = s.fetch_argument = readMem;
    s.write_memory = writeMem;
    // The reset comes after the callbacks are set, so the program starts from the reset state.
    z80_reset(&s);
    long long slices = 0;
    // The limit of 2,000,000 slices ends the run if the program never halts.
    while (!s.halted && slices < 2000000) {
        z80_run(&s, kKorunZ80CyclesPerSlice);
        ++slices;
    }
    quiet.take();
    ASSERT_TRUE(s.halted) << "program did not finish";
    // The checksum is stored low byte first at kCk.
    const uint16_t got = uint16_t(g_mem[kCk] | (g_mem[kCk + 1] << 8));
    EXPECT_EQ(got, expectedChecksum(bytes, words));
}

}  // namespace
