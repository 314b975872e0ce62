/*
 * Tests UdpProtocol, the per-peer endpoint of the UDP layer, using endpoints whose transports only
 * capture what they send. Link builds two endpoints and runs the sync handshake by passing the
 * captured packets between them until both are running, then empties their event queues. Tests
 * then send inputs, deliver packets by hand and read the resulting events, packet bytes and stats.
 * Probe exposes protected members, so tests can set the round-trip time and last received frame
 * and read the receive time and bandwidth figures. UdpMsg sizing and the dropping of malformed
 * messages are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/bitvector.h"
#include "Emulator/RBN/lib/RBNLib/network/udp.h"
#include "Emulator/RBN/lib/RBNLib/network/udp_msg.h"
#include "Emulator/RBN/lib/RBNLib/network/udp_proto.h"

namespace {

// Keeps every outgoing datagram in sent instead of sending it. The clock reads now, which tests
// move by hand, and the frame rate is fixed at 60.
struct CaptureTransport : RBNTransport {
    std::vector<std::vector<uint8_t>> sent;
    uint32_t now = 5000;
    void sendPacket(uint32_t, const uint8_t* msg, int len) override { sent.emplace_back(msg, msg + len); }
    void pollPackets(RBNPacketSink&) override {}
    uint32_t getTimeMilliseconds() override { return now; }
    int getFrameRate() override { return 60; }
};

// Drops whatever it receives.
struct NullSink : RBNPacketSink {
    void onMsg(uint32_t, const uint8_t*, int) override {}
};

// Opens the endpoint's internals to the tests.
struct Probe : UdpProtocol {
    using UdpProtocol::_last_received_input;
    using UdpProtocol::_last_recv_time;
    using UdpProtocol::_round_trip_time;
    using UdpProtocol::updateNetworkStats;
    using UdpProtocol::_kbps_sent;
    using UdpProtocol::_bytes_sent;
    using UdpProtocol::_packets_sent;
};

// Each input is 2 bytes, or 16 bits, written from a uint16_t.
constexpr int kSize = 2;

// Two endpoints wired back to back; the test moves the messages by hand.
struct Link {
    CaptureTransport ta, tb;
    NullSink sink;
    Poll pa, pb;
    Udp ua, ub;
    Probe a, b;
    ConnectStatus ca[RBN_MAX_PLAYERS], cb[RBN_MAX_PLAYERS];

    // The loop passes captured packets between the endpoints for at most 20 rounds, until both
    // report running. The final drains clear out the handshake events, so tests see only the
    // events they cause.
    Link() {
        ua.init(0, &pa, &sink, &ta);
        ub.init(0, &pb, &sink, &tb);
        a.init(&ua, pa, 1, 2, ca, kSize);
        b.init(&ub, pb, 0, 1, cb, kSize);
        a.synchronize();
        b.synchronize();
        for (int i = 0; i < 20 && !(a.isRunning() && b.isRunning()); i++) {
            deliver(ta, b);
            deliver(tb, a);
        }
        EXPECT_TRUE(a.isRunning() && b.isRunning());
        drain(a);
        drain(b);
    }

    static void deliver(CaptureTransport& from, UdpProtocol& to) {
        std::vector<std::vector<uint8_t>> msgs;
        // Swapping first takes the current batch, so replies sent while onMsg runs land in
        // from.sent for the next deliver instead of growing the vector being iterated.
        msgs.swap(from.sent);
        for (auto& m : msgs) to.onMsg(m.data(), static_cast<int>(m.size()));
    }

    static std::vector<GameInput> drain(UdpProtocol& p) {
        std::vector<GameInput> inputs;
        UdpProtocol::Event e;
        while (p.getEvent(e)) {
            // Only Input events are kept; all other events are read and dropped.
            if (e.type == UdpProtocol::Event::Input) inputs.push_back(e.u.input.input);
        }
        return inputs;
    }

    void sendA(int frame, uint16_t value) {
        GameInput in;
        // The two bytes of value, in host order, become the frame's input.
        in.init(frame, reinterpret_cast<const uint8_t*>(&value), kSize);
        a.sendInput(in);
    }
};

TEST(UdpMsg, SizesByType) {
    struct Case {
        UdpMsg::MsgType type;
        int bits;
        int size;
    } cases[] = {
        {UdpMsg::SyncRequest, 0, 7},   {UdpMsg::SyncReply, 0, 7}, {UdpMsg::QualityReport, 0, 8},
        {UdpMsg::QualityReply, 0, 7},  {UdpMsg::KeepAlive, 0, 3}, {UdpMsg::Input, 0, 30},
        {UdpMsg::Input, 9, 32},        {UdpMsg::Input, 16, 32},   {UdpMsg::Input, 17, 33},
    };
    // An Input message is 30 bytes plus its bit stream rounded up to whole bytes: 9 or 16 bits
    // take 2 bytes (32 in all), and 17 bits take 3 (33).
    for (const Case& c : cases) {
        UdpMsg m(c.type);
        m.u.input.num_bits = static_cast<uint16_t>(c.bits);
        // u.input is written in every case, so num_bits is reset to 0 wherever the type is not
        // Input.
        if (c.type != UdpMsg::Input) m.u.input.num_bits = 0;
        EXPECT_EQ(c.size, m.packetSize()) << c.type << "/" << c.bits;
    }
    // Types 0 and 7 have no minimum size, which matches the type cases dropped as malformed.
    EXPECT_EQ(-1, UdpMsg::minimumSize(0));
    EXPECT_EQ(-1, UdpMsg::minimumSize(7));
}

TEST(UdpProtocol, HandshakeThenQualityReportEncoding) {
    Link l;
    l.ta.sent.clear();
    l.ta.now = 0x01020304;
    // pollLoop sends what is due at this time, including a quality report.
    l.a.pollLoop(nullptr);
    // Running with nothing sent before: pending output (input message), quality report.
    std::vector<uint8_t> report;
    for (auto& m : l.ta.sent) if (m.size() >= 3 && m[2] == UdpMsg::QualityReport) report = m;
    ASSERT_EQ(8u, report.size());
    uint16_t magic;
    std::memcpy(&magic, report.data(), 2);
    EXPECT_NE(0, magic);
    EXPECT_EQ(0, static_cast<int8_t>(report[3]));   // frame advantage
    // Bytes 0-1 hold the magic, byte 2 the type and byte 3 the signed frame advantage. Bytes 4-7
    // hold the transport time 0x01020304, low byte first.
    EXPECT_EQ((std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}), std::vector<uint8_t>(report.begin() + 4, report.end()));
}

TEST(UdpProtocol, CompressedInputsRoundTripAndUnchangedFramesCostOneBit) {
    Link l;
    std::vector<uint16_t> values = {0x0005, 0x0005, 0x8001, 0xffff, 0x0000, 0x0000, 0x1234};
    // No acknowledgement arrives, so each send repeats every frame from 0 onward.
    for (size_t f = 0; f < values.size(); f++) l.sendA(static_cast<int>(f), values[f]);

    // The last message carries all seven frames.
    const std::vector<uint8_t>& last = l.ta.sent.back();
    ASSERT_EQ(UdpMsg::Input, last[2]);
    UdpMsg m;
    std::memcpy(static_cast<void*>(&m), last.data(), last.size());
    EXPECT_EQ(0, static_cast<int>(m.u.input.start_frame));
    EXPECT_EQ(kSize, static_cast<int>(m.u.input.input_size));
    EXPECT_EQ(static_cast<int>(last.size()), m.packetSize());

    // All seven messages go to b; each one restarts at frame 0, so b skips the frames it already
    // has.
    Link::deliver(l.ta, l.b);
    std::vector<GameInput> got = Link::drain(l.b);
    ASSERT_EQ(values.size(), got.size());   // repeated frames of earlier messages are skipped
    for (size_t f = 0; f < values.size(); f++) {
        EXPECT_EQ(static_cast<int>(f), got[f].frame);
        uint16_t v;
        std::memcpy(&v, got[f].bits, 2);
        EXPECT_EQ(values[f], v) << f;
    }

    // Frame 0 (0x0005 from nothing): two changed bits of 10 bits each plus the end bit;
    // frame 1 unchanged: one bit.
    Link l2;
    l2.sendA(0, 0x0005);
    UdpMsg m0;
    std::memcpy(static_cast<void*>(&m0), l2.ta.sent.back().data(), l2.ta.sent.back().size());
    EXPECT_EQ(21, static_cast<int>(m0.u.input.num_bits));
    l2.sendA(1, 0x0005);
    std::memcpy(static_cast<void*>(&m0), l2.ta.sent.back().data(), l2.ta.sent.back().size());
    // With nothing acknowledged, the second message repeats frame 0 (21 bits) and adds one bit for
    // the unchanged frame 1, giving 22.
    EXPECT_EQ(22, static_cast<int>(m0.u.input.num_bits));
}

TEST(UdpProtocol, AckOfTenRemovesPendingInputsUpToNine) {
    Link l;
    for (int f = 0; f <= 12; f++) l.sendA(f, static_cast<uint16_t>(f * 3));
    RBNNetworkStatsRecord stats;
    l.a.getNetworkStats(&stats);
    // Thirteen frames, 0 to 12, are waiting for acknowledgement.
    EXPECT_EQ(13, stats.send_queue_len);

    // b has received up to frame 10 and says so in its own input message.
    UdpMsg ack(UdpMsg::Input);
    // b's own packet is used only to copy b's magic into the hand-made acknowledgement, so that a
    // accepts it.
    l.b.pollLoop(nullptr);
    ASSERT_FALSE(l.tb.sent.empty());
    std::vector<uint8_t> any = l.tb.sent.back();   // for b's magic
    std::memcpy(&ack.hdr.magic, any.data(), 2);
    ack.setDisconnectAck(false, 10);
    // Acknowledging frame 10 removes frames 0 to 9 from a's queue.
    l.a.onMsg(reinterpret_cast<const uint8_t*>(&ack), ack.packetSize());
    l.a.getNetworkStats(&stats);
    EXPECT_EQ(3, stats.send_queue_len);   // frames 10, 11, 12

    // The next message starts after the last acknowledged frame.
    l.sendA(13, 1);
    UdpMsg m;
    std::memcpy(static_cast<void*>(&m), l.ta.sent.back().data(), l.ta.sent.back().size());
    EXPECT_EQ(10, static_cast<int>(m.u.input.start_frame));
}

TEST(UdpProtocol, FrameAdvantageFromReplyTimeAndLastReceivedFrame) {
    Link l;
    l.a._round_trip_time = 100;
    l.a._last_received_input.frame = 50;
    // local_frames_behind is worked out from the round-trip time, the last received frame 50 and
    // the local frame 52. ping returns the round-trip time set above.
    l.a.setLocalFrameNumber(52);
    RBNNetworkStatsRecord stats;
    l.a.getNetworkStats(&stats);
    EXPECT_EQ(4, stats.local_frames_behind);
    EXPECT_EQ(100, stats.ping);
}

TEST(UdpProtocol, SyncReplyWithWrongRandomIsNotHandled) {
    CaptureTransport t;
    NullSink sink;
    Poll poll;
    Udp udp;
    udp.init(0, &poll, &sink, &t);
    Probe p;
    ConnectStatus cs[RBN_MAX_PLAYERS];
    p.init(&udp, poll, 1, 2, cs, kSize);
    p.synchronize();
    UdpMsg req;
    std::memcpy(static_cast<void*>(&req), t.sent.back().data(), t.sent.back().size());

    // Moving the clock to 6000 makes an accepted message show up in _last_recv_time.
    t.now = 6000;
    UdpMsg reply(UdpMsg::SyncReply);
    reply.hdr.magic = 0x4242;
    reply.u.sync_reply.random_reply = req.u.sync_request.random_request + 1;
    // The random value does not answer the request, so the reply changes nothing and raises no
    // event.
    p.onMsg(reinterpret_cast<const uint8_t*>(&reply), reply.packetSize());
    EXPECT_EQ(0u, p._last_recv_time);
    UdpProtocol::Event e;
    EXPECT_FALSE(p.getEvent(e));

    reply.u.sync_reply.random_reply = req.u.sync_request.random_request;
    p.onMsg(reinterpret_cast<const uint8_t*>(&reply), reply.packetSize());
    EXPECT_EQ(6000u, p._last_recv_time);
    ASSERT_TRUE(p.getEvent(e));
    EXPECT_EQ(UdpProtocol::Event::Connected, e.type);
}

TEST(UdpProtocol, BandwidthNeedsElapsedTime) {
    Link l;
    // With 28 bytes counted per packet, 4096 - 112 bytes over 4 packets make 4096 in all.
    l.a._bytes_sent = 4096 - 28 * 4;
    l.a._packets_sent = 4;
    // The first update reports 0 because no time has passed. After 2000 ms, 4096 bytes make 2048
    // bytes per second, reported as 2.
    l.a.updateNetworkStats();   // first update: no time has passed
    EXPECT_EQ(0, l.a._kbps_sent);
    l.ta.now += 2000;
    l.a.updateNetworkStats();
    EXPECT_EQ(2, l.a._kbps_sent);   // 4096 bytes over 2 s
}

TEST(UdpProtocol, LongUnacknowledgedRunsGoOutInParts) {
    Link l;
    // Every frame flips all 16 bits: 161 bits a frame, so 60 frames do not fit one message.
    for (int f = 0; f < 60; f++) l.sendA(f, f % 2 ? 0xffff : 0x0000);
    UdpMsg m;
    std::memcpy(static_cast<void*>(&m), l.ta.sent.back().data(), l.ta.sent.back().size());
    // The message carries only the frames that fit. 60 frames at 161 bits each would be 9660 bits,
    // so the message stops within one frame's bits (under 200) of MAX_COMPRESSED_BITS.
    int bits = m.u.input.num_bits;
    EXPECT_LT(bits, MAX_COMPRESSED_BITS);
    EXPECT_GT(bits, MAX_COMPRESSED_BITS - 200);

    // The peer takes the first part; once it acknowledges, the rest follows.
    std::vector<GameInput> got;
    // In each round b takes what a sent and acknowledges it, then a takes that acknowledgement and
    // its sendInputAck puts out a message for b to take in the next round. Five rounds is an upper
    // bound.
    for (int round = 0; round < 5 && got.size() < 60; round++) {
        Link::deliver(l.ta, l.b);
        for (auto& in : Link::drain(l.b)) got.push_back(in);
        l.b.sendInputAck();
        Link::deliver(l.tb, l.a);
        l.a.sendInputAck();
    }
    ASSERT_EQ(60u, got.size());
    for (int f = 0; f < 60; f++) {
        uint16_t v;
        std::memcpy(&v, got[f].bits, 2);
        EXPECT_EQ(f % 2 ? 0xffff : 0x0000, v) << f;
        EXPECT_EQ(f, got[f].frame);
    }
}

TEST(UdpProtocol, APeerThatNeverAcknowledgesIsDisconnectedNotOverrun) {
    Link l;
    // Frames 0 to 126 queue up without any event.
    for (int f = 0; f < 127; f++) l.sendA(f, 1);
    EXPECT_TRUE(Link::drain(l.a).empty());
    // The 128th unacknowledged frame, frame 127, raises Disconnected.
    l.sendA(127, 1);
    UdpProtocol::Event e;
    ASSERT_TRUE(l.a.getEvent(e));
    EXPECT_EQ(UdpProtocol::Event::Disconnected, e.type);
    l.sendA(128, 1);
    EXPECT_FALSE(l.a.getEvent(e));   // reported once
}

TEST(UdpProtocol, FramesFarAheadOfTheLocalFrameWaitForALaterMessage) {
    Link l;
    // a's inputs start at frame 100 while b is at frame 0.
    for (int f = 100; f < 200; f++) l.sendA(f, static_cast<uint16_t>(f));
    Link::deliver(l.ta, l.b);
    // While b is at frame 0 it takes frames from the message only up to kMaxFramesAhead.
    std::vector<GameInput> got = Link::drain(l.b);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(UdpProtocol::kMaxFramesAhead, got.back().frame);

    // Once b's local frame is 100, the next message delivers the held-back frames, from
    // kMaxFramesAhead + 1 through 200.
    l.b.setLocalFrameNumber(100);
    l.sendA(200, 200);
    Link::deliver(l.ta, l.b);
    std::vector<GameInput> more = Link::drain(l.b);
    ASSERT_FALSE(more.empty());
    EXPECT_EQ(UdpProtocol::kMaxFramesAhead + 1, more.front().frame);
    EXPECT_EQ(200, more.back().frame);
}

// Malformed messages from the peer: each is dropped whole, nothing is applied and the
// receive time does not move.
TEST(UdpProtocol, MalformedMessagesAreDropped) {
    // The mutations address the Input message by byte: 2 is the type, 19-22 the start frame, 27-28
    // the bit count, 29 the input size, and the bit stream starts at 30.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> mutate;
    } cases[] = {
        {"type 7", [](std::vector<uint8_t>& m) { m[2] = 7; }},
        {"type 255", [](std::vector<uint8_t>& m) { m[2] = 255; }},
        {"type 0", [](std::vector<uint8_t>& m) { m[2] = 0; }},
        {"truncated header", [](std::vector<uint8_t>& m) { m.resize(2); }},
        {"truncated before the bits", [](std::vector<uint8_t>& m) { m.resize(20); }},
        {"bit count past the payload", [](std::vector<uint8_t>& m) { m[27] = 0xff; m[28] = 0x0f; }},
        {"bit count past any message", [](std::vector<uint8_t>& m) { m[27] = 0xff; m[28] = 0xff; }},
        {"input size over the buffer", [](std::vector<uint8_t>& m) { m[29] = 200; }},
        {"input size 19", [](std::vector<uint8_t>& m) { m[29] = 19; }},
        {"input size of another game", [](std::vector<uint8_t>& m) { m[29] = 1; }},
        {"bit index past the input", [](std::vector<uint8_t>& m) {
             // Rewrite the stream: one change of bit 200 (an input of 2 bytes has 16 bits).
             std::memset(m.data() + 30, 0, m.size() - 30);
             // off counts the bits written and then becomes the message's bit count.
             int off = 0;
             BitVector::SetBit(m.data() + 30, &off);
             BitVector::SetBit(m.data() + 30, &off);
             BitVector::WriteNibblet(m.data() + 30, 200, &off);
             BitVector::ClearBit(m.data() + 30, &off);
             m[27] = static_cast<uint8_t>(off);
             m[28] = 0;
         }},
        {"stream ends inside a change", [](std::vector<uint8_t>& m) {
             std::memset(m.data() + 30, 0, m.size() - 30);
             int off = 0;
             BitVector::SetBit(m.data() + 30, &off);
             BitVector::SetBit(m.data() + 30, &off);
             // A bit count of 5 ends the stream before the change begun by the two set bits is
             // complete.
             m[27] = 5;
             m[28] = 0;
         }},
        {"start frame past a gap", [](std::vector<uint8_t>& m) { int32_t f = 9; std::memcpy(&m[19], &f, 4); }},
        {"negative start frame", [](std::vector<uint8_t>& m) { int32_t f = -40; std::memcpy(&m[19], &f, 4); }},
        {"oversize datagram", [](std::vector<uint8_t>& m) { m.resize(sizeof(UdpMsg) + 1); }},
        {"wrong magic", [](std::vector<uint8_t>& m) { m[0] ^= 0x55; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh Link, so one case's message cannot affect the next.
        Link l;
        // b sends frames 0..1; a takes them; the next message (frames 0..2) is the one to spoil.
        GameInput in;
        uint16_t v = 3;
        in.init(0, reinterpret_cast<const uint8_t*>(&v), kSize);
        l.b.sendInput(in);
        in.frame = 1;
        l.b.sendInput(in);
        Link::deliver(l.tb, l.a);
        // a now holds frames 0 and 1. The spoiled message covers frames 0 to 2, so any part of it
        // that was applied would show up as frame 2.
        ASSERT_EQ(2u, Link::drain(l.a).size());
        in.frame = 2;
        l.b.sendInput(in);
        std::vector<uint8_t> msg = l.tb.sent.back();
        ASSERT_EQ(UdpMsg::Input, msg[2]);
        c.mutate(msg);

        // The clock moves on so that an accepted message would change _last_recv_time.
        l.ta.now += 1000;
        uint32_t before = l.a._last_recv_time;
        l.a.onMsg(msg.data(), static_cast<int>(msg.size()));
        EXPECT_EQ(before, l.a._last_recv_time);
        EXPECT_TRUE(Link::drain(l.a).empty());
        // The last received frame stays at 1, showing that frame 2 of the spoiled message was not
        // applied.
        EXPECT_EQ(1, l.a._last_received_input.frame);
    }
}

}  // namespace
