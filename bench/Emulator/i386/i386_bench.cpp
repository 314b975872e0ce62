// Emulated i386 cycles per host second on a mixed 32-bit instruction loop, run in the sequel
// board's slices. The counter "x25MHz" is the speed as a multiple of the cycles the board gives
// the i386 a second (its slice budget x slices x frames, about 25 MHz; goal: at least 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/i386/i386.h"
// Primes the record for a bare run loop as a state load does.
#include "Emulator/i386/i386_internal.h"

namespace {

std::vector<uint8_t> g_mem(1 << 20);

uint32_t rb(uint32_t a) { return g_mem[a & 0xFFFFF]; }
uint32_t rw(uint32_t a) { uint32_t v; std::memcpy(&v, &g_mem[a & 0xFFFFC], 4); return (v >> ((a & 2) * 8)) & 0xFFFF; }
uint32_t rd(uint32_t a) { uint32_t v; std::memcpy(&v, &g_mem[a & 0xFFFFC], 4); return v; }
void wb(uint32_t a, uint32_t v) { g_mem[a & 0xFFFFF] = uint8_t(v); }
void ww(uint32_t a, uint32_t v) { g_mem[a & 0xFFFFF] = uint8_t(v); g_mem[(a + 1) & 0xFFFFF] = uint8_t(v >> 8); }
void wd(uint32_t a, uint32_t v) { std::memcpy(&g_mem[a & 0xFFFFC], &v, 4); }
i386_fetch_region fetch(uint32_t a) {
    if (a < g_mem.size()) return {g_mem.data(), 0, uint32_t(g_mem.size() - 1)};
    return {nullptr, 1, 0};
}

// The loop, assembled here for a flat 32-bit code segment at linear 0x1000.
std::vector<uint8_t> program() {
    std::vector<uint8_t> p;
    auto emit = [&](std::initializer_list<int> b) { for (int x : b) p.push_back(uint8_t(x)); };
    auto rel32 = [&](size_t at, size_t target) {
        uint32_t d = uint32_t(target - (at + 4));
        for (int i = 0; i < 4; ++i) p[at + i] = uint8_t(d >> (8 * i));
    };
    emit({0xBE, 0x00, 0x00, 0x01, 0x00});  // mov esi,0x10000
    emit({0xBF, 0x00, 0x00, 0x02, 0x00});  // mov edi,0x20000
    emit({0xBC, 0x00, 0x00, 0x08, 0x00});  // mov esp,0x80000
    emit({0x31, 0xC9});                    // xor ecx,ecx
    size_t loop = p.size();
    emit({0x8B, 0x04, 0x8E});              // mov eax,[esi+ecx*4]
    emit({0x01, 0xC8});                    // add eax,ecx
    emit({0x89, 0x04, 0x8F});              // mov [edi+ecx*4],eax
    emit({0xC1, 0xE2, 0x03});              // shl edx,3
    emit({0x31, 0xC2});                    // xor edx,eax
    emit({0x0F, 0xB6, 0xDA});              // movzx ebx,dl
    emit({0x50});                          // push eax
    emit({0x5B});                          // pop ebx
    emit({0x0F, 0xAF, 0xC3});              // imul eax,ebx
    emit({0xE8, 0, 0, 0, 0});              // call sub
    size_t call_at = p.size() - 4;
    emit({0x41});                          // inc ecx
    emit({0x81, 0xE1, 0xFF, 0x00, 0x00, 0x00});  // and ecx,0xff
    emit({0x0F, 0x85, 0, 0, 0, 0});        // jnz loop
    rel32(p.size() - 4, loop);
    emit({0xE9, 0, 0, 0, 0});              // jmp loop
    rel32(p.size() - 4, loop);
    size_t sub = p.size();
    emit({0xF7, 0xE1});                    // mul ecx
    emit({0x29, 0xD0});                    // sub eax,edx
    emit({0xC3});                          // ret
    rel32(call_at, sub);
    return p;
}

void BM_I386MixedLoop(benchmark::State& state) {
    std::memset(g_mem.data(), 0, g_mem.size());
    std::vector<uint8_t> code = program();
    std::memcpy(&g_mem[0x1000], code.data(), code.size());
    i386_fetch_provider = fetch;
    static i386_state cpu;
    i386_init(&cpu);
    i386_reset(&cpu);
    cpu.read_byte = rb;
    cpu.read_word = rw;
    cpu.read_dword = rd;
    cpu.write_byte = wb;
    cpu.write_word = ww;
    cpu.write_dword = wd;
    // A flat 32-bit code segment at 0, as the sequel's program runs after its start-up.
    cpu.cs_far_loaded = 1;
    cpu.seg[I386_CS].base = 0;
    cpu.seg[I386_CS].is32 = 1;
    cpu.seg[I386_SS].is32 = 1;
    cpu.operand32 = cpu.address32 = 1;
    i386_select_tables(&cpu);
    cpu.eip = 0x1000;
    i386_refresh_fetch(&cpu);
    i386_lookup_fetch_region(&cpu, cpu.fetch_linear);
    int64_t cycles = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kKorunSlicesPerFrame; i++) i386_run(&cpu, kKorunI386CyclesPerSlice);
        cycles += kKorunI386CyclesPerSlice * kKorunSlicesPerFrame;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cycles_per_s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
    state.counters["x25MHz"] = seconds > 0 ? double(cycles) / seconds / (double(kKorunI386CyclesPerSlice) * kKorunFrame.slicesPerSecond()) : 0.0;
    i386_fetch_provider = nullptr;
}
BENCHMARK(BM_I386MixedLoop)->Unit(benchmark::kMillisecond);

}  // namespace
