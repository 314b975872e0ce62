// An in-process network for the session tests: each side's transport hands its messages
// to the other side's inbox, with injectable loss, delay, reordering and a cut, and a
// clock the test moves by hand.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/backends/p2p.h"
#include "Emulator/RBN/lib/RBNLib/network/transport.h"
#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "tests/Emulator/RBN/fake_game.h"

namespace rbntest {

struct LoopNet {
    uint32_t now = 100000;
    Lcg rng{1};
    int lossPercent = 0;
    uint32_t minDelay = 0;
    uint32_t maxDelay = 0;
    bool reorder = false;
    bool cut = false;
    std::vector<uint32_t> held;   // receivers whose inbox is kept until released

    struct Packet {
        uint32_t at;
        uint32_t from;
        std::vector<uint8_t> bytes;
    };
    std::map<uint32_t, std::vector<Packet>> inbox;                 // by receiver
    std::map<uint32_t, std::map<int, std::vector<uint8_t>>> lastSent;   // sender -> type -> bytes

    void inject(uint32_t to, uint32_t from, const std::vector<uint8_t>& bytes) {
        inbox[to].push_back({now, from, bytes});
    }
};

class LoopTransport : public RBNTransport {
public:
    LoopTransport(LoopNet& net, uint32_t id) : net_(net), id_(id) {}

    void sendPacket(uint32_t peer_id, const uint8_t* msg, int len) override {
        std::vector<uint8_t> bytes(msg, msg + len);
        if (len >= 3) net_.lastSent[id_][msg[2]] = bytes;
        if (net_.cut) return;
        if (net_.lossPercent && static_cast<int>(net_.rng.below(100)) < net_.lossPercent) return;
        uint32_t delay = net_.minDelay + net_.rng.below(net_.maxDelay - net_.minDelay + 1);
        net_.inbox[peer_id].push_back({net_.now + delay, id_, bytes});
    }

    void pollPackets(RBNPacketSink& sink) override {
        if (std::find(net_.held.begin(), net_.held.end(), id_) != net_.held.end()) return;
        std::vector<LoopNet::Packet>& box = net_.inbox[id_];
        std::vector<LoopNet::Packet> due;
        std::vector<LoopNet::Packet> later;
        for (auto& p : box) (p.at <= net_.now ? due : later).push_back(std::move(p));
        box.swap(later);
        if (net_.reorder) {
            for (size_t i = due.size(); i > 1; i--) std::swap(due[i - 1], due[net_.rng.below(static_cast<uint32_t>(i))]);
        }
        for (auto& p : due) sink.onMsg(p.from, p.bytes.data(), static_cast<int>(p.bytes.size()));
    }

    uint32_t getTimeMilliseconds() override { return net_.now; }
    int getFrameRate() override { return 60; }

private:
    LoopNet& net_;
    uint32_t id_;
};

// Sends stdout (the rollback lines) to /dev/null while it lives; test failures reported
// after it ends are seen again.
class Quiet {
public:
    Quiet() {
        std::fflush(stdout);
        saved_ = dup(1);
        if (std::getenv("RBN_TEST_VERBOSE")) return;
        int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        close(fd);
    }
    ~Quiet() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int saved_;
};

constexpr int kPlayerInputSize = 8;   // button word and two pointer coordinates

// One machine: a session, its game and the per-frame calls the glue makes.
struct Machine {
    LoopTransport transport;
    FakeGame game;
    RBNSession* session = nullptr;
    RBNPlayerHandle local = 0;
    RBNPlayerHandle remote = 0;
    int localNum;
    std::vector<RBNEventRecord> events;
    std::vector<std::pair<int, int>> timesyncs;   // (frame, frames ahead)
    bool honorTimesync = true;
    bool changeEveryFrame = false;
    int waitFrames = 0;
    int inputsAdded = 0;
    int lastFlags = 0;
    int codesInRollback = 0;    // addLocalInput answers 7 during a rollback
    Lcg inputs;
    uint32_t held = 0;

    Machine(LoopNet& net, uint32_t id, uint32_t peerId, int localPlayer, int delay = 2)
        : transport(net, id), localNum(localPlayer), inputs(id * 977) {
        activate();
        game.onAdvance = [this] {
            // The library refuses new input while it re-simulates.
            if (rbnAddLocalInput(session, local, &held, 4) == RBN_ERRORCODE_IN_ROLLBACK) codesInRollback++;
            runOne();
        };
        game.onEvent = [this](RBNEventRecord* e) {
            events.push_back(*e);
            if (e->code == RBN_EVENTCODE_TIMESYNC) {
                timesyncs.emplace_back(p2p()->frameCount(), e->u.timesync.frames_ahead);
                if (honorTimesync) waitFrames = e->u.timesync.frames_ahead - 1;
            }
        };
        RBNSessionCallbacks cb = FakeGame::callbacks();
        EXPECT_EQ(RBN_OK, rbnCreatePeerSession(&session, &cb, "test", 2, kPlayerInputSize, 0, &transport));
        RBNPlayerInfo me{16, RBN_PLAYERTYPE_LOCAL, localPlayer, 0};
        RBNPlayerInfo other{16, RBN_PLAYERTYPE_REMOTE, 3 - localPlayer, peerId};
        EXPECT_EQ(RBN_OK, rbnAddPlayer(session, &me, &local));
        EXPECT_EQ(RBN_OK, rbnAddPlayer(session, &other, &remote));
        EXPECT_EQ(RBN_OK, rbnSetFrameDelay(session, local, delay));
    }
    ~Machine() {
        activate();
        rbnCloseSession(session);
    }

    Peer2PeerBackend* p2p() { return static_cast<Peer2PeerBackend*>(session); }
    void activate() { FakeGame::current() = &game; }

    void runOne() {
        uint8_t buf[2 * kPlayerInputSize];
        ASSERT_EQ(RBN_OK, rbnSynchronizeInput(session, buf, sizeof(buf), &lastFlags));
        game.step(buf, sizeof(buf));
        rbnAdvanceFrame(session);
    }

    // One pass of the emulation loop; true when a frame ran.
    bool tick() {
        activate();
        rbnIdle(session, 0);
        if (waitFrames > 0) {
            waitFrames--;
            return false;
        }
        // Held buttons change now and then, so predictions keep failing.
        uint32_t next = changeEveryFrame || inputs.below(5) == 0 ? inputs.next() : held;
        uint8_t record[kPlayerInputSize] = {};
        std::memcpy(record, &next, 4);
        int32_t code = rbnAddLocalInput(session, local, record, kPlayerInputSize);
        if (code != RBN_OK) return false;
        held = next;
        inputsAdded++;
        runOne();
        return true;
    }

    bool has(int code) const {
        return std::any_of(events.begin(), events.end(), [&](const RBNEventRecord& e) { return e.code == code; });
    }
};

}  // namespace rbntest
