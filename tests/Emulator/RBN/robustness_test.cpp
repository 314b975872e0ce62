#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/network/udp_msg.h"
#include "tests/Emulator/RBN/loopback.h"
#include "tests/support/TestSupport.h"

namespace {

using rbntest::Lcg;
using rbntest::LoopNet;
using rbntest::Machine;

constexpr uint32_t kIdA = 5;
constexpr uint32_t kIdB = 6;

// Spoils a copy of one of the peer's real messages (right magic) so that it is invalid.
std::vector<uint8_t> spoil(std::vector<uint8_t> m, Lcg& rng) {
    if (m.size() < 3) return m;
    switch (rng.below(9)) {
    case 0:
        m[2] = static_cast<uint8_t>(7 + rng.below(249));   // unknown type
        break;
    case 1:
        m[2] = 0;
        break;
    case 2:
        m.resize(rng.below(static_cast<uint32_t>(m.size())));   // truncated
        break;
    case 3:
        if (m[2] == UdpMsg::Input && m.size() >= 30) m[29] = static_cast<uint8_t>(19 + rng.below(237));
        else m.resize(2);
        break;
    case 4:
        if (m[2] == UdpMsg::Input && m.size() >= 30) {
            uint16_t bits = static_cast<uint16_t>((m.size() - 30) * 8 + 1 + rng.below(60000));
            std::memcpy(&m[27], &bits, 2);
        } else {
            m.resize(1);
        }
        break;
    case 5:
        if (m[2] == UdpMsg::Input && m.size() >= 30) {
            // A change of a bit far past the input, then the end of the frame.
            m.resize(34);
            std::memset(&m[30], 0, 4);
            m[30] = 0x03 | static_cast<uint8_t>((0xF0 & 0x3f) << 2);
            m[31] = 0xFF;
            uint16_t bits = 11;
            std::memcpy(&m[27], &bits, 2);
            int32_t start = 0;
            std::memcpy(&m[19], &start, 4);
        } else {
            m[2] = 9;
        }
        break;
    case 6:
        if (m[2] == UdpMsg::Input && m.size() >= 30) {
            int32_t start = 1000000 + static_cast<int32_t>(rng.below(1000));
            std::memcpy(&m[19], &start, 4);
        } else {
            m.resize(2);
        }
        break;
    case 7:
        m.resize(sizeof(UdpMsg) + 1 + rng.below(3000), 0xAA);   // longer than any message
        break;
    default:
        if (m[2] == UdpMsg::Input && m.size() >= 30) m[29] = 0;
        else m[2] = 200;
        break;
    }
    return m;
}

// A quality reply from the peer (its magic) whose pong lies far in the past: the reply time
// is huge, and the frame advantage arithmetic must neither overflow nor go astray.
std::vector<uint8_t> stalePong(const std::vector<uint8_t>& fromPeer, uint32_t now, Lcg& rng) {
    static const uint32_t kAges[] = {0x7FFFFFFFu, 0x80000000u, 0x90000000u, 0xFFFFFFFFu, 0x02000000u};
    std::vector<uint8_t> m(7, 0);
    m[0] = fromPeer[0];
    m[1] = fromPeer[1];
    m[2] = UdpMsg::QualityReply;
    uint32_t pong = now - kAges[rng.below(5)];
    std::memcpy(&m[3], &pong, 4);
    return m;
}

TEST(SessionRobustness, RandomTruncatedAndMaliciousDatagramsAreDropped) {
    LoopNet net;
    net.minDelay = 10;
    net.maxDelay = 40;
    net.lossPercent = 5;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    Lcg rng(99);
    Lcg ages(7);

    int injected = 0;
    {
        rbntest::Quiet quiet;
        for (int pass = 0; pass < 6000 && (a.inputsAdded < 2000 || b.inputsAdded < 2000); pass++) {
            net.now += 16;
            for (int k = 0; k < 3; k++) {
                std::vector<uint8_t> bytes;
                uint32_t kind = rng.below(4);
                if (kind == 0) {
                    bytes.resize(rng.below(5000));   // random bytes of any length, even empty
                    for (auto& x : bytes) x = static_cast<uint8_t>(rng.next());
                } else {
                    auto& sent = net.lastSent[kIdB];
                    if (sent.empty()) continue;
                    auto it = sent.begin();
                    std::advance(it, rng.below(static_cast<uint32_t>(sent.size())));
                    // Old messages come again unchanged (kind 3) or spoiled.
                    bytes = kind == 3 ? it->second : spoil(it->second, rng);
                }
                net.inject(kIdA, kIdB, bytes);
                injected++;
            }
            // Datagrams from a machine that is no peer are ignored outright.
            auto& fromB = net.lastSent[kIdB];
            if (!fromB.empty() && pass % 7 == 0) {
                net.inject(kIdA, kIdB, stalePong(fromB.begin()->second, net.now, ages));
                injected++;
            }
            net.inject(kIdA, 999, fromB.empty() ? std::vector<uint8_t>{1, 2, 3} : fromB.begin()->second);
            a.tick();
            b.tick();
        }
    }

    EXPECT_GT(injected, 5000);
    EXPECT_GE(a.inputsAdded, 2000);
    EXPECT_GE(b.inputsAdded, 2000);
    EXPECT_FALSE(a.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
    int confirmed = std::min(a.p2p()->lastConfirmedFrame(), b.p2p()->lastConfirmedFrame());
    ASSERT_GT(confirmed, 1000);
    for (int f = 0; f < confirmed; f++) ASSERT_EQ(a.game.history[f], b.game.history[f]) << f;
}

}  // namespace
