// A small deterministic game for the rollback tests: its state is folded from every
// frame's inputs, and it records the checksum reached after each frame so that two runs
// can be compared frame by frame.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/rbn.h"

namespace rbntest {

struct GameState {
    uint32_t frame = 0;
    uint32_t a = 0x12345678u;
    uint32_t b = 0x9abcdef0u;

    uint32_t checksum() const { return (a * 2654435761u) ^ (b + frame * 40503u); }
};

class FakeGame {
public:
    GameState state;
    std::map<int, uint32_t> history;        // frame number -> checksum after running it
    std::function<void()> onAdvance;         // runs one frame during a rollback
    std::function<void(RBNEventRecord*)> onEvent;
    std::vector<int> savedFrames;            // frames handed to the save callback
    int loads = 0;
    int advances = 0;
    int liveBuffers = 0;
    int poolLimit = 1 << 30;                 // state buffers available
    bool nondeterministic = false;           // a stray value leaks into every checksum
    uint32_t stray = 0;

    void step(const uint8_t* inputs, int size) {
        for (int i = 0; i < size; i++) {
            state.a = (state.a ^ inputs[i]) * 16777619u + static_cast<uint32_t>(i);
            state.b = state.b * 31u + state.a + inputs[i];
        }
        state.frame++;
        history[static_cast<int>(state.frame) - 1] = state.checksum();
    }

    static FakeGame*& current() {
        static FakeGame* g = nullptr;
        return g;
    }

    static RBNSessionCallbacks callbacks() {
        RBNSessionCallbacks cb;
        cb.begin_game = [](const char*) { return true; };
        cb.save_game_state = [](unsigned char** buffer, int* len, int* checksum, int frame) {
            FakeGame* g = current();
            g->savedFrames.push_back(frame);
            if (g->liveBuffers >= g->poolLimit) {
                std::printf("ran out of savestate buffers\n");
                return false;
            }
            auto* copy = new unsigned char[sizeof(GameState)];
            std::memcpy(copy, &g->state, sizeof(GameState));
            g->liveBuffers++;
            *buffer = copy;
            *len = static_cast<int>(sizeof(GameState));
            *checksum = static_cast<int>(g->state.checksum() + (g->nondeterministic ? g->stray++ : 0));
            return true;
        };
        cb.load_game_state = [](unsigned char* buffer, int len) {
            FakeGame* g = current();
            if (len != static_cast<int>(sizeof(GameState))) return false;
            std::memcpy(&g->state, buffer, sizeof(GameState));
            g->loads++;
            return true;
        };
        cb.log_game_state = [](char*, unsigned char*, int) { return true; };
        cb.free_buffer = [](void* buffer) {
            if (!buffer) return;
            current()->liveBuffers--;
            delete[] static_cast<unsigned char*>(buffer);
        };
        cb.advance_frame = [](int) {
            FakeGame* g = current();
            g->advances++;
            if (g->onAdvance) g->onAdvance();
            return true;
        };
        cb.on_event = [](RBNEventRecord* e) {
            FakeGame* g = current();
            if (g->onEvent) g->onEvent(e);
            return true;
        };
        return cb;
    }
};

// A small deterministic generator for inputs, losses and delays.
struct Lcg {
    uint64_t s;
    explicit Lcg(uint64_t seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

}  // namespace rbntest

// The library's failed checks print on stdout and end the process with code -1; a death
// test only sees stderr, so the child sends stdout there.
#define EXPECT_RBN_ASSERT(statement, regex)                                          \
    EXPECT_EXIT(                                                                    \
        {                                                                           \
            std::fflush(stdout);                                                    \
            dup2(2, 1);                                                             \
            statement;                                                              \
        },                                                                          \
        ::testing::ExitedWithCode(255), regex)
