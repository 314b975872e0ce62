// Emulated V30 cycles per host second on a mixed instruction loop, run in the first board's
// slices. The counter "x10MHz" is the speed as a multiple of the board's 10 MHz clock (goal: at
// least 60).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "Emulator/nec/nec.h"

namespace {

std::vector<uint8_t> g_mem(1 << 20);

// Callbacks shaped like the board's: 20-bit addresses, words as two byte accesses.
uint8_t rb(uint32_t a) { return g_mem[a & 0xFFFFF]; }
void wb(uint32_t a, uint8_t v) { g_mem[a & 0xFFFFF] = v; }
uint16_t rw(uint32_t a) { return (uint16_t)(rb(a) | (rb(a + 1) << 8)); }
void ww(uint32_t a, uint16_t v) {
    wb(a, (uint8_t)v);
    wb(a + 1, (uint8_t)(v >> 8));
}
const uint8_t* fetchBase(uint32_t a) { return (a & 0xFFFFF) >= 0xA0000 ? g_mem.data() : nullptr; }

// At F000:0000, reached from the reset vector.
const uint8_t kLoop[] = {
    0xB8, 0x00, 0x10,        // mov ax,0x1000
    0x8E, 0xD8,              // mov ds,ax
    0x8E, 0xC0,              // mov es,ax
    0x8E, 0xD0,              // mov ss,ax
    0xBC, 0x00, 0x80,        // mov sp,0x8000
    0xBB, 0x00, 0x01,        // mov bx,0x100
    0x31, 0xF6,              // xor si,si
    0xBF, 0x00, 0x02,        // mov di,0x200
    // loop:
    0x8B, 0x00,              // mov ax,[bx+si]
    0x01, 0xC8,              // add ax,cx
    0x89, 0x01,              // mov [bx+di],ax
    0x46,                    // inc si
    0x81, 0xE6, 0xFF, 0x00,  // and si,0xff
    0xD1, 0xE2,              // shl dx,1
    0x31, 0xC2,              // xor dx,ax
    0x50,                    // push ax
    0x59,                    // pop cx
    0x88, 0xD3,              // mov bl,dl
    0xB7, 0x01,              // mov bh,1
    0xE8, 0x09, 0x00,        // call sub
    0x83, 0xFE, 0x40,        // cmp si,0x40
    0x75, 0xE3,              // jne loop
    0x31, 0xF6,              // xor si,si
    0xEB, 0xDF,              // jmp loop
    // sub:
    0xF7, 0xE1,              // mul cx
    0x2B, 0xC2,              // sub ax,dx
    0xC3,                    // ret
};

// state.range(0): 1 maps the data and stack pages (0x10000-0x1FFFF) for the core to reach
// directly, as the first board does with its plain RAM; 0 leaves every access to the callbacks.
void BM_NecMixedLoop(benchmark::State& state) {
    std::memset(g_mem.data(), 0, g_mem.size());
    std::memcpy(&g_mem[0xF0000], kLoop, sizeof kLoop);
    const uint8_t reset[] = {0xEA, 0x00, 0x00, 0x00, 0xF0};  // jmp F000:0000
    std::memcpy(&g_mem[0xFFFF0], reset, sizeof reset);
    nec_state cpu;
    nec_init(&cpu);
    cpu.read_byte = rb;
    cpu.write_byte = wb;
    cpu.read_word = rw;
    cpu.write_word = ww;
    cpu.get_fetch_base = fetchBase;
    if (state.range(0)) nec_map_direct(&cpu, 0x10000, 0x10000, &g_mem[0x10000], &g_mem[0x10000]);
    nec_reset(&cpu);
    int64_t cycles = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) nec_run(&cpu, kVyrdanV30CyclesPerSlice);
        cycles += kVyrdanV30CyclesPerSlice * 1000;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cycles_per_s"] = benchmark::Counter((double)cycles, benchmark::Counter::kIsRate);
    // Emulated seconds of the 10 MHz board per host second.
    state.counters["x10MHz"] = seconds > 0 ? (double)cycles / seconds / kVyrdanV30Clock : 0.0;
}
BENCHMARK(BM_NecMixedLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
