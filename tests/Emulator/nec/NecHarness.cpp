/*
 * A test machine for the NEC core: a zero-filled 1 MiB memory vector reached through template
 * callbacks, with one instantiation per slot so that two machines can run side by side. The
 * constructor registers the machine in g_machine[slot], installs the memory callbacks and,
 * optionally, the port callbacks, and resets the core. Each callback looks up its machine through
 * that table, so the machine must outlive every run of its core. setup places code at a fixed
 * layout and clears the logs before a test drives the core with step. applyState and checkState
 * share one parser that turns "name=hex" tokens into writes or comparisons.
 */
#include "tests/Emulator/nec/NecHarness.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace nectest {

namespace {

// Written by the constructor and nulled by the destructor; the template parameter N of each
// callback indexes it, so N must match the slot the machine was built with.
NecMachine* g_machine[2];

template <int N>
uint8_t rb(uint32_t a) {
    NecMachine* m = g_machine[N];
    // Only the index is reduced to 20 bits; the log keeps the address the core passed. A read at
    // 0x100010 returns mem[0x10] but logs 0x100010.
    uint8_t v = m->mem[a & 0xFFFFF];
    if (m->logging) m->log.push_back({'r', a, v});
    return v;
}
template <int N>
void wb(uint32_t a, uint8_t v) {
    NecMachine* m = g_machine[N];
    m->mem[a & 0xFFFFF] = v;
    if (m->logging) m->log.push_back({'w', a, v});
}
// Word accesses are two byte accesses, low byte first, as the board does them.
template <int N>
uint16_t rw(uint32_t a) {
    uint16_t lo = rb<N>(a);
    // The low byte is read first, so it appears first in the log. Each half is masked on its own,
    // so a word at 0xFFFFF takes its high byte from mem[0].
    return (uint16_t)(lo | (rb<N>(a + 1) << 8));
}
template <int N>
void ww(uint32_t a, uint16_t v) {
    wb<N>(a, (uint8_t)v);
    wb<N>(a + 1, (uint8_t)(v >> 8));
}
template <int N>
uint8_t pib(uint32_t p) {
    NecMachine* m = g_machine[N];
    // operator[] inserts 0 for a port that was never set, so unset ports read 0; a byte input
    // keeps only the low 8 bits of the stored value.
    uint8_t v = (uint8_t)m->portValues[p];
    m->ports.push_back({'i', 8, p, v});
    return v;
}
template <int N>
uint16_t piw(uint32_t p) {
    NecMachine* m = g_machine[N];
    uint16_t v = m->portValues[p];
    m->ports.push_back({'i', 16, p, v});
    return v;
}
template <int N>
void pob(uint32_t p, uint8_t v) {
    // Outputs are only logged and never change portValues, so a later input from the same port
    // does not see the written value.
    g_machine[N]->ports.push_back({'o', 8, p, v});
}
template <int N>
void pow_(uint32_t p, uint16_t v) {
    g_machine[N]->ports.push_back({'o', 16, p, v});
}
// Flat memory is one region; like the board, the address is reduced to 20 bits first.
template <int N>
const uint8_t* fetchBase(uint32_t a) {
    NecMachine* m = g_machine[N];
    m->fetchBaseCalls.push_back(a);
    // The whole vector's base is returned whatever a is. A null result, when fetchRegions is off,
    // sends code fetches through read_byte.
    return m->fetchRegions ? m->mem.data() : nullptr;
}

template <int N>
const uint8_t* fetchRegion(uint32_t a, uint32_t* first, uint32_t* last) {
    NecMachine* m = g_machine[N];
    m->fetchBaseCalls.push_back(a);
    *first = 0;
    *last = 0xFFFFF;
    // The bounds cover all of 1 MiB; an address above 0xFFFFF gets no region.
    return a <= 0xFFFFF ? m->mem.data() : nullptr;
}

template <int N>
void install(nec_state& c) {
    c.read_byte = rb<N>;
    c.write_byte = wb<N>;
    c.read_word = rw<N>;
    c.write_word = ww<N>;
    // The two spare byte readers share the plain reader, so their traffic is logged the same way.
    c.spare_read_byte_1 = rb<N>;
    c.spare_read_byte_2 = rb<N>;
    // get_fetch_region is not set here; only useWholeRegion installs it.
    c.get_fetch_base = fetchBase<N>;
}

}  // namespace

// slot must be 0 or 1, because g_machine has only two entries.
NecMachine::NecMachine(int slot_, bool withPorts) : mem(1 << 20, 0), slot(slot_) {
    g_machine[slot] = this;
    // nec_init leaves the callback pointers null (the init test checks this), so the callbacks
    // must be installed after it.
    nec_init(&cpu);
    if (slot == 0) install<0>(cpu);
    else install<1>(cpu);
    if (withPorts) {
        cpu.port_in_byte = slot == 0 ? pib<0> : pib<1>;
        cpu.port_in_word = slot == 0 ? piw<0> : piw<1>;
        cpu.port_out_byte = slot == 0 ? pob<0> : pob<1>;
        cpu.port_out_word = slot == 0 ? pow_<0> : pow_<1>;
    }
    // The reset comes last because it already requests a fetch pointer for 0xFFFF0, which needs
    // the callbacks in place; that request lands in fetchBaseCalls.
    nec_reset(&cpu);
}

NecMachine::~NecMachine() { g_machine[slot] = nullptr; }

void NecMachine::useWholeRegion() {
    cpu.get_fetch_region = slot == 0 ? fetchRegion<0> : fetchRegion<1>;
    // The reset is repeated so that the core takes its pointer through the region callback just
    // installed; the log is then cleared so that tests see only later requests.
    nec_reset(&cpu);
    fetchBaseCalls.clear();
}

void NecMachine::load(uint32_t linear, const std::vector<uint8_t>& bytes) {
    // Each byte's address is masked separately, so a load that runs past 0xFFFFF wraps to the
    // bottom of memory.
    for (size_t i = 0; i < bytes.size(); i++) mem[(linear + i) & 0xFFFFF] = bytes[i];
}
void NecMachine::poke16(uint32_t linear, uint16_t v) {
    mem[linear & 0xFFFFF] = (uint8_t)v;
    mem[(linear + 1) & 0xFFFFF] = (uint8_t)(v >> 8);
}
uint16_t NecMachine::peek16(uint32_t linear) const {
    return (uint16_t)(mem[linear & 0xFFFFF] | (mem[(linear + 1) & 0xFFFFF] << 8));
}

void NecMachine::setup(const std::vector<uint8_t>& code) {
    // In sregs, index 0 is ES, 1 is CS, 2 is SS and 3 is DS (see kFields); CS:IP 1000:0100 is
    // linear 0x10100, where the code is loaded.
    cpu.sregs[1] = 0x1000;
    cpu.ip = 0x0100;
    cpu.sregs[3] = 0x2000;
    cpu.sregs[0] = 0x3000;
    cpu.sregs[2] = 0x4000;
    // regs[4] is SP, so the stack top is SS:SP = 0x40100, and the first push writes 0x400FE.
    cpu.regs[4] = 0x0100;
    // A full queue with no pending flush means the first step is not charged for fetch waits.
    cpu.prefetch_count = 6;
    cpu.prefetch_reset = 0;
    cpu.cycles_left = 0;
    load(0x10100, code);
    // Clears traffic left from before setup, such as the constructor's reset request; load itself
    // writes memory directly and logs nothing.
    log.clear();
    ports.clear();
    fetchBaseCalls.clear();
}

int NecMachine::step() {
    // Any carried deficit is discarded. With a budget of 1, a two-cycle CLC leaves cycles_left at
    // -1, and 1 - (-1) returns 2.
    cpu.cycles_left = 0;
    nec_run(&cpu, 1);
    return 1 - cpu.cycles_left;
}

uint32_t flagsOf(const nec_state& s) { return nec_get_flags(&s); }

namespace {

struct Field {
    const char* name;
    int kind;  // 0 word reg, 1 byte reg (index into the byte view), 2 sreg, 3 ip, 4 flag bit
    int index;
};
// Byte registers are indexed into the regs array viewed as bytes, so al is byte 0 and ah is byte 1
// of regs[0]. Flag entries give bit positions, for example zf at bit 6 and md at bit 15.
const Field kFields[] = {
    {"aw", 0, 0}, {"cw", 0, 1}, {"dw", 0, 2}, {"bw", 0, 3}, {"sp", 0, 4}, {"bp", 0, 5}, {"ix", 0, 6},
    {"iy", 0, 7}, {"al", 1, 0}, {"ah", 1, 1}, {"cl", 1, 2}, {"ch", 1, 3}, {"dl", 1, 4}, {"dh", 1, 5},
    {"bl", 1, 6}, {"bh", 1, 7}, {"es", 2, 0}, {"cs", 2, 1}, {"ss", 2, 2}, {"ds", 2, 3}, {"ip", 3, 0},
    {"cf", 4, 0}, {"pf", 4, 2}, {"af", 4, 4}, {"zf", 4, 6}, {"sf", 4, 7}, {"tf", 4, 8}, {"if", 4, 9},
    {"df", 4, 10}, {"of", 4, 11}, {"md", 4, 15},
};

// Goes through nec_get_flags and nec_set_flags, so the core's own flag representation is updated
// rather than a packed copy.
void setFlag(nec_state& s, int bit, bool on) {
    uint16_t f = nec_get_flags(&s);
    f = on ? (f | (1u << bit)) : (f & ~(1u << bit));
    nec_set_flags(&s, f);
}

// Calls fn(name, index-or-address, value, isMemoryWord, isMemoryByte) per token.
template <typename Fn>
void forTokens(const std::string& text, Fn fn) {
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        size_t eq = tok.find('=');
        auto bad = [&] {
            std::fprintf(stderr, "bad state token %s\n", tok.c_str());
            std::abort();
        };
        // A token without '=' aborts the whole test binary. The value is always read as
        // hexadecimal, and text strtoul cannot parse gives 0.
        if (eq == std::string::npos) bad();
        std::string key = tok.substr(0, eq);
        uint32_t value = (uint32_t)std::strtoul(tok.c_str() + eq + 1, nullptr, 16);
        if (key.rfind("p[", 0) == 0) {
            // In "p[40]=12" the port is 0x40; strtoul stops at the closing bracket.
            fn(nullptr, (uint32_t)std::strtoul(key.c_str() + 2, nullptr, 16), value, false, true);
            continue;
        }
        if (key.rfind("mw[", 0) == 0 || key.rfind("m[", 0) == 0) {
            // key[1] separates "mw[" from "m[", and the address starts after three or two
            // characters.
            bool word = key[1] == 'w';
            uint32_t addr = (uint32_t)std::strtoul(key.c_str() + (word ? 3 : 2), nullptr, 16);
            fn(nullptr, addr, value, word, false);
            continue;
        }
        const Field* f = nullptr;
        for (const Field& x : kFields)
            if (key == x.name) f = &x;
        // An unknown register or flag name aborts as well.
        if (!f) bad();
        fn(f, 0, value, false, false);
    }
}

}  // namespace

void applyState(NecMachine& m, const std::string& text) {
    forTokens(text, [&](const Field* f, uint32_t addr, uint32_t v, bool word, bool port) {
        nec_state& s = m.cpu;
        if (port) {
            // The value is stored as 16 bits in the same map that the byte and word input
            // callbacks read.
            m.portValues[addr] = (uint16_t)v;
            return;
        }
        if (!f) {
            if (word) m.poke16(addr, (uint16_t)v);
            else m.mem[addr & 0xFFFFF] = (uint8_t)v;
            return;
        }
        switch (f->kind) {
        case 0: s.regs[f->index] = (uint16_t)v; break;
        case 1: reinterpret_cast<uint8_t*>(s.regs)[f->index] = (uint8_t)v; break;
        case 2: s.sregs[f->index] = (uint16_t)v; break;
        case 3: s.ip = (uint16_t)v; break;
        // Any nonzero value sets the flag, so "cf=1" and "cf=ff" act the same.
        default: setFlag(s, f->index, v != 0); break;
        }
    });
}

std::string checkState(NecMachine& m, const std::string& text) {
    std::string out;
    forTokens(text, [&](const Field* f, uint32_t addr, uint32_t v, bool word, bool) {
        nec_state& s = m.cpu;
        uint32_t got;
        std::string name;
        char buf[64];
        if (!f) {
            got = word ? m.peek16(addr) : m.mem[addr & 0xFFFFF];
            std::snprintf(buf, sizeof buf, "%s[%05x]", word ? "mw" : "m", addr);
            name = buf;
        } else {
            name = f->name;
            switch (f->kind) {
            case 0: got = s.regs[f->index]; break;
            case 1: got = reinterpret_cast<uint8_t*>(s.regs)[f->index]; break;
            case 2: got = s.sregs[f->index]; break;
            case 3: got = s.ip; break;
            // The expected value is reduced to 0 or 1 too, so a token written as "zf=ff" matches a
            // set flag.
            default: got = (nec_get_flags(&s) >> f->index) & 1; v = v != 0; break;
            }
        }
        if (got != v) {
            // Each mismatch adds text such as " aw=12(want 1234)", so an empty result means every
            // token matched.
            std::snprintf(buf, sizeof buf, " %s=%x(want %x)", name.c_str(), got, v);
            out += buf;
        }
    });
    return out;
}

}  // namespace nectest
