// The netplay glue on the single-machine road, its messages, packets and state pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/network/transport.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "Emulator/runtime/NetplayTransport.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/TestSupport.h"

namespace {

// Records instead of sending: each sendData and sendPacket call is kept as its own byte copy,
// pause and resume are only counted, and receive hands out `block` once each time a test sets
// giveBlock.
struct RecordingTransport : NetplayTransport {
    std::vector<std::vector<unsigned char>> data, packets;
    std::vector<unsigned char> block;
    bool giveBlock = false;
    int pauses = 0, resumes = 0;
    void sendData(const unsigned char* b, int n) override { data.emplace_back(b, b + n); }
    void sendPacket(const unsigned char* b, int n) override { packets.emplace_back(b, b + n); }
    // After one delivery giveBlock is cleared, so the next receive reports length 0 and null,
    // which is how a second pollPackets finds nothing. The returned pointer is into `block` and
    // stays valid only while the test leaves `block` alone.
    const unsigned char* receive(int* length) override {
        if (!giveBlock) {
            *length = 0;
            return nullptr;
        }
        giveBlock = false;
        *length = int(block.size());
        return block.data();
    }
    void pause() override { pauses++; }
    void resume() override { resumes++; }
};

// Keeps every message pollPackets delivers as a separate copy, in order, so a test can compare
// record by record; the first argument is not looked at.
struct Sink : RBNPacketSink {
    std::vector<std::vector<uint8_t>> msgs;
    void onMsg(uint32_t, const uint8_t* m, int n) override { msgs.emplace_back(m, m + n); }
};

// Each test starts with the recording transport installed and the session on the single-machine
// road. The transport is a fixture member, destroyed after TearDown, so TearDown takes it out of
// NetplayTransport before resetting the session again for the next test.
class NetplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        // The result is not used; the call only makes sure the runner instance exists before the
        // session is fetched.
        Emulator::getInstance();
        NetplayTransport::setInstance(&transport);
        n = NetplaySession::getInstance();
        n->startSingleplayer();
    }
    void TearDown() override {
        NetplayTransport::setInstance(nullptr);
        n->startSingleplayer();
    }
    RecordingTransport transport;
    NetplaySession* n = nullptr;
};

// With no session there is no one to wait for: the session reports ready and running but not
// connected.
TEST_F(NetplayTest, WithoutASessionInputsComeBackPlayerOneFirst) {
    EXPECT_TRUE(n->isReadyToStart());
    EXPECT_TRUE(n->isRunning());
    EXPECT_FALSE(n->isConnected());
    const unsigned char p1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char p2[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    // Given in the other order: the index decides the place.
    ASSERT_TRUE(n->addLocalInput(p2, 1));
    ASSERT_TRUE(n->addLocalInput(p1, 0));
    // Two 8-byte records come back as one 16-byte block, player 1's bytes at 0 and player 2's at
    // 8.
    unsigned char out[16];
    ASSERT_TRUE(n->synchronizeInput(out));
    EXPECT_EQ(0, std::memcmp(out, p1, 8));
    EXPECT_EQ(0, std::memcmp(out + 8, p2, 8));
    // Only indexes 0 and 1 exist, so a third player's record is refused.
    EXPECT_FALSE(n->addLocalInput(p1, 2));
}

// Setup calls are kept locally but, without a connection, none of them reaches the transport.
TEST_F(NetplayTest, StartSingleplayerResetsTheSetupAndNothingIsSent) {
    n->setStage(3);
    n->setDifficulty(2);
    EXPECT_EQ(n->getStage(), 3);
    EXPECT_EQ(n->getDifficulty(), 2);
    EXPECT_TRUE(n->selectCharacter(1, false));
    n->sendPause();
    n->sendResume();
    n->sendReady();
    EXPECT_TRUE(transport.data.empty());
    // Resets stage, difficulty and both characters to -1 and makes player 1 the local one again.
    n->startSingleplayer();
    EXPECT_EQ(n->getStage(), -1);
    EXPECT_EQ(n->getDifficulty(), -1);
    EXPECT_EQ(n->getCharacter(1), -1);
    EXPECT_EQ(n->getCharacter(2), -1);
    EXPECT_EQ(n->getLocalPlayer(), 1);

    // Going to two machines clears readiness and pauses the transport once; going back makes the
    // session ready again.
    n->startMultiplayer();
    EXPECT_FALSE(n->isReadyToStart());
    EXPECT_EQ(transport.pauses, 1);
    n->startSingleplayer();
    EXPECT_TRUE(n->isReadyToStart());
}

TEST_F(NetplayTest, DisconnectWithoutASessionOnlyPrints) {
    n->setStage(5);
    vytest::StdoutCapture cap;
    // Without a session, disconnect only prints: the stage set before survives and the session
    // keeps running.
    n->disconnect(true);
    EXPECT_EQ(cap.take(), "disconnected\n");
    EXPECT_EQ(n->getStage(), 5);
    EXPECT_TRUE(n->isRunning());
}

TEST_F(NetplayTest, CharacterSelectionRefusesTheOtherPlayersCharacter) {
    // Three little-endian 32-bit words: type 2 (a character pick), player 2, character 3.
    const unsigned char msg[12] = {2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    n->onPeerMessage(msg, 12);
    EXPECT_EQ(n->getCharacter(2), 3);
    // Player 2 holds character 3, so player 1's pick of it is refused with false and accepted with
    // true, after which both hold 3.
    EXPECT_FALSE(Emulator::CharacterSelect(3, false));
    EXPECT_TRUE(Emulator::CharacterSelect(3, true));
    EXPECT_EQ(n->getCharacter(1), 3);
}

// A peer message is a little-endian 32-bit type, then its value. Type 1 sets the stage, 5 the
// difficulty, 6 marks the peer ready; an unknown type, a message shorter than its type, a stage
// with one value byte, and a type-2 message of 8 bytes (a pick needs 12) are all refused.
TEST_F(NetplayTest, PeerMessagesAreReadByTypeAndCheckedForLength) {
    struct Case {
        std::vector<unsigned char> msg;
        const char* line;
        bool warning;  // on standard error; a tracing line otherwise
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 4, 0, 0, 0}, "stage select received (4)\n", false},
        {{5, 0, 0, 0, 2, 0, 0, 0}, "difficulty received (2)\n", false},
        {{6, 0, 0, 0}, "peer is ready to start\n", false},
        {{9, 0, 0, 0}, "unrecognized misc data received\n", true},
        {{1, 0, 0}, "unrecognized misc data received\n", true},
        // A stage message cut short is not read past its end.
        {{1, 0, 0, 0, 7}, "unrecognized misc data received\n", true},
        {{2, 0, 0, 0, 1, 0, 0, 0}, "unrecognized misc data received\n", true},
    };
    // Both streams are caught for every case, so a line on the wrong stream fails the second
    // check.
    for (const Case& c : cases) {
        vytest::StdoutCapture out;
        vytest::StderrCapture err;
        n->onPeerMessage(c.msg.data(), int(c.msg.size()));
        const std::string traced = out.take(), warned = err.take();
        EXPECT_EQ(c.warning ? warned : traced, c.line);
        EXPECT_EQ(c.warning ? traced : warned, "") << c.line;
    }
    // Only the whole messages changed state: the stage is 4, not the 7 of the cut-short message.
    EXPECT_EQ(n->getStage(), 4);
    EXPECT_EQ(n->getDifficulty(), 2);
    EXPECT_TRUE(n->isPeerReady());
}

// On two machines a 64-byte message starting with type 0 is taken as the start state and marks the
// session synchronised.
TEST_F(NetplayTest, StateMessagesAreSynchronisedOrRefusedWhenOversized) {
    n->startMultiplayer();
    std::vector<unsigned char> state(64, 0);
    {
        vytest::StdoutCapture cap;
        n->onPeerMessage(state.data(), int(state.size()));
        EXPECT_EQ(cap.take(), "Emulator state synchronized\n");
    }
    EXPECT_TRUE(n->isSynchronized());
    // Starting multiplayer again clears the flag, so the next check shows what the oversized
    // message did.
    n->startMultiplayer();
    // One byte over kPacketSize: refused, and the session stays unsynchronised.
    std::vector<unsigned char> big(NetplaySession::kPacketSize + 1, 0);
    {
        vytest::StdoutCapture cap;
        n->onPeerMessage(big.data(), int(big.size()));
        cap.take();
    }
    EXPECT_FALSE(n->isSynchronized());
}

// An outgoing rollback packet is the 4-byte tag followed by the message: 4092 + 4 = 4096 bytes is
// accepted and sent whole.
TEST_F(NetplayTest, RollbackPacketsAreTaggedAndBoundedByThePacketBuffer) {
    std::vector<unsigned char> msg(4092, 0x33);
    n->sendPacket(msg.data(), 4092);
    ASSERT_EQ(transport.packets.size(), 1u);
    EXPECT_EQ(transport.packets[0].size(), 4096u);
    // Comparing 4 bytes includes the string's terminating zero, so the tag is 'r', 'b', 'n', 0.
    EXPECT_EQ(0, std::memcmp(transport.packets[0].data(), "rbn", 4));
    EXPECT_EQ(transport.packets[0][4], 0x33);
    msg.push_back(0);
    vytest::StderrCapture cap;
    // 4093 + 4 = 4097 would overrun the packet buffer: a warning, and no second packet reaches the
    // transport.
    n->sendPacket(msg.data(), 4093);
    EXPECT_EQ(cap.take(), "oversized rbn packet (out)\n");
    EXPECT_EQ(transport.packets.size(), 1u);
}

// Each received record is its 16-bit little-endian length, then its bytes.
TEST_F(NetplayTest, ReceivedRecordsAreCheckedAgainstTheBytesReceived) {
    // Writes n low byte first: 300 gives 0x2C then 0x01.
    auto length = [](std::vector<unsigned char>& b, unsigned n) {
        b.push_back(uint8_t(n));
        b.push_back(uint8_t(n >> 8));
    };
    auto rec = [&](std::vector<unsigned char>& b, std::vector<unsigned char> bytes) {
        length(b, unsigned(bytes.size()));
        b.insert(b.end(), bytes.begin(), bytes.end());
    };
    // Two whole records, one longer than 255 bytes (its length's high byte second), then one that
    // claims more bytes than arrived.
    const std::vector<unsigned char> longRecord(300, 0x5A);
    // The block becomes 2+3, 2+300 and 2+1 bytes of whole records, then a length of 500 followed
    // by a single byte.
    rec(transport.block, {1, 2, 3});
    rec(transport.block, longRecord);
    rec(transport.block, {4});
    length(transport.block, 500);
    transport.block.push_back(9);
    transport.giveBlock = true;
    Sink sink;
    {
        vytest::StderrCapture cap;
        // The three whole records are delivered and the fourth, claiming 500 bytes where 1
        // arrived, is dropped with one warning.
        n->pollPackets(sink);
        EXPECT_EQ(cap.take(), "truncated rbn record dropped\n");
    }
    ASSERT_EQ(sink.msgs.size(), 3u);
    EXPECT_EQ(sink.msgs[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(sink.msgs[1], longRecord);
    EXPECT_EQ(sink.msgs[2], (std::vector<uint8_t>{4}));
    // Nothing received: nothing delivered.
    n->pollPackets(sink);
    EXPECT_EQ(sink.msgs.size(), 3u);
}

// The runner's part of a rollback slot: three little-endian 32-bit fields (autofire phase,
// touch-move block, draw flag). A record loads into the runner and saves back byte for byte; the
// two flags are saved as 0 or 1 whatever non-zero value a record held.
TEST_F(NetplayTest, TheRunnersRollbackRecordRoundTripsByteForByte) {
    using Bytes = std::vector<unsigned char>;
    struct Case {
        Bytes record;
        int phase;
        bool blocked;
        Bytes saved;
    };
    // Third case: 0xFE 0xFF 0xFF 0xFF is -2; the block field 0x0500 (1280) and the draw flag 2 are
    // non-zero and save back as 1.
    const Case cases[] = {
        {{7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 7, true, {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {{4, 3, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0}, 0x01020304, false, {4, 3, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0, 5, 0, 0, 2, 0, 0, 0}, -2, true, {0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0}},
    };
    Emulator* e = Emulator::getInstance();
    for (const Case& c : cases) {
        // Every case must be exactly kRollbackRecordSize (12) bytes.
        ASSERT_EQ(c.record.size(), size_t(Emulator::kRollbackRecordSize));
        e->loadRollbackRecord(c.record.data());
        EXPECT_EQ(e->getAutofirePhase(), c.phase);
        EXPECT_EQ(Emulator::IsTouchMoveBlocked(), c.blocked);
        // One byte longer than a record and filled with 0xAA, so any write past byte 12 shows in
        // the last byte.
        Bytes saved(Emulator::kRollbackRecordSize + 1, 0xAA);
        e->saveRollbackRecord(saved.data());
        EXPECT_EQ(saved.back(), 0xAA) << "written past the record";
        saved.pop_back();
        EXPECT_EQ(saved, c.saved);
    }
    // Puts the phase and the block back to zero so later tests do not inherit the last case.
    e->setAutofirePhase(0);
    Emulator::SetTouchMoveBlocked(false);
    const Bytes drawn = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    e->loadRollbackRecord(drawn.data());  // frames are drawn again, as before the test
}

// FakeBoard's saveState copies its `state`, so each pooled save here holds 3 bytes.
TEST_F(NetplayTest, TheStatePoolHoldsTenBuffers) {
    FakeBoard* board = keepBoard(new FakeBoard());
    Emulator::Boot(board, "vyrdan");
    board->state = {7, 7, 7};
    unsigned char* bufs[10];
    for (int i = 0; i < 10; ++i) {
        int len = 0, checksum = 0;
        // Ten saves all succeed, each in its own buffer aligned to 8 bytes.
        ASSERT_TRUE(NetplaySession::cbSaveGameState(&bufs[i], &len, &checksum, i));
        EXPECT_EQ(len, 3);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bufs[i]) % 8, 0u);
    }
    unsigned char* extra = nullptr;
    int len = 0, checksum = 0;
    {
        vytest::StderrCapture cap;
        // With all ten buffers held, an eleventh save is refused with a warning.
        EXPECT_FALSE(NetplaySession::cbSaveGameState(&extra, &len, &checksum, 10));
        EXPECT_EQ(cap.take(), "ran out of savestate buffers\n");
    }
    // A freed slot is reused with its buffer; the checksum follows the state.
    NetplaySession::cbFreeBuffer(bufs[4]);
    int sameChecksum = 0, otherChecksum = 0;
    ASSERT_TRUE(NetplaySession::cbSaveGameState(&extra, &len, &sameChecksum, 11));
    NetplaySession::cbFreeBuffer(extra);
    board->state = {7, 7, 8};
    ASSERT_TRUE(NetplaySession::cbSaveGameState(&extra, &len, &otherChecksum, 11));
    // The checksum follows the bytes: {7,7,8} gives a different one than {7,7,7}, and {7,7,7}
    // gives the first one again.
    EXPECT_NE(sameChecksum, otherChecksum);
    NetplaySession::cbFreeBuffer(extra);
    board->state = {7, 7, 7};
    ASSERT_TRUE(NetplaySession::cbSaveGameState(&extra, &len, &checksum, 11));
    EXPECT_EQ(checksum, sameChecksum);
    EXPECT_EQ(extra, bufs[4]);
    // Loading passes the pooled buffer's bytes to the board's loadState, which keeps them in
    // `loaded`.
    ASSERT_TRUE(NetplaySession::cbLoadGameState(extra, len));
    EXPECT_EQ(board->loaded, (std::vector<uint8_t>{7, 7, 7}));
    {
        vytest::StderrCapture cap;
        unsigned char stray;
        // A pointer that never came from the pool only gets the warning line.
        NetplaySession::cbFreeBuffer(&stray);
        EXPECT_EQ(cap.take(), "rbn buffer got away!\n");
    }
    // bufs[4] is the buffer `extra` holds, so this loop frees every buffer still out before the
    // pool is released.
    for (unsigned char* b : bufs) NetplaySession::cbFreeBuffer(b);
    n->releaseStatePool();
    EXPECT_EQ(n->statePoolInUse(), 0);
}

// With player 1's character chosen locally, the peer's pick for player 2 completes the pair and
// the start state is saved and sent as type 0 followed by the board's bytes. The writer gets 4096
// - 4 = 4092 bytes, so 4092 fits and 4093 is refused.
TEST_F(NetplayTest, TheStartStateIsSentWhenBothCharactersAreChosenAndRefusedWhenTooLong) {
    struct Case {
        int bytes;
        bool sent;
    };
    const Case cases[] = {{100, true}, {4092, true}, {4093, false}};
    for (const Case& c : cases) {
        FakeBoard* board = keepBoard(new FakeBoard());
        Emulator::Boot(board, "vyrdan");  // single machine, local player 1
        // Set before the peer message, because saveMPState runs while that message is handled.
        board->mpStateBytes = c.bytes;
        transport.data.clear();
        ASSERT_TRUE(n->selectCharacter(1, false));
        const unsigned char pick[12] = {2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0};
        std::string out;
        {
            vytest::StderrCapture cap;
            n->onPeerMessage(pick, 12);
            out = cap.take();
        }
        // The writer is given the room after the type, so an overlong state is refused before
        // it is written.
        EXPECT_EQ(board->mpStateBound, 4092) << c.bytes;
        if (c.sent) {
            ASSERT_EQ(transport.data.size(), 1u) << c.bytes;
            // The 4-byte type word, then the board's c.bytes bytes of 0x5A.
            EXPECT_EQ(transport.data[0].size(), size_t(4 + c.bytes));
            EXPECT_EQ(transport.data[0][0], 0);
            EXPECT_EQ(transport.data[0][4], 0x5A);
        } else {
            EXPECT_TRUE(transport.data.empty());
            // The message as a line of its own.
            const std::string message = "SaveMPState wrote too much data to buffer!\n";
            EXPECT_NE(out.find(message), std::string::npos) << out;
        }
    }
}

// A connection makes the session connected with player 1 local; the stdout lines and the stderr
// warning are checked exactly.
TEST_F(NetplayTest, AConnectionStartsASessionAndADisconnectReturnsToOneMachine) {
    FakeBoard* board = keepBoard(new FakeBoard());
    Emulator::Boot(board, "vyrdan");
    std::string out, err;
    {
        vytest::StdoutCapture cap;
        vytest::StderrCapture warnings;
        n->onPeerConnected("peer", 5, 3);
        out = cap.take();
        err = warnings.take();
    }
    EXPECT_EQ(out, "connected to peer 5 (3)\nfriendly name: peer\nbegin game\nEmulator::onConnect (peer, 1)\n");
    EXPECT_EQ(err, "lost Connect event\n");
    ASSERT_TRUE(n->isConnected());
    EXPECT_EQ(n->getLocalPlayer(), 1);
    // Setup values now travel to the peer.
    n->setStage(2);
    n->sendPause();
    ASSERT_EQ(transport.data.size(), 2u);
    EXPECT_EQ(transport.data[0], (std::vector<unsigned char>{1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(transport.data[1], (std::vector<unsigned char>{3, 0, 0, 0}));
    // Player 2's input is the peer's: the local side accepts it without passing it on.
    const unsigned char rec[8] = {};
    EXPECT_TRUE(n->addLocalInput(rec, 1));
    n->idle();
    {
        vytest::StdoutCapture cap;
        // Back to one machine: the board hears that player 2 left and player 2's character is
        // cleared, while the session keeps running.
        n->disconnect(false);
        out = cap.take();
    }
    EXPECT_EQ(out, "disconnected\n");
    EXPECT_FALSE(n->isConnected());
    EXPECT_TRUE(n->isRunning());
    EXPECT_EQ(board->count("playerLeft 2"), 1);
    EXPECT_EQ(n->getCharacter(2), -1);
}

TEST_F(NetplayTest, RollbackEventsPrintAndAct) {
    RBNEventRecord e;
    // Zeroed so the union fields this test does not set hold no leftover bytes.
    std::memset(&e, 0, sizeof e);
    e.code = RBN_EVENTCODE_SYNCHRONIZING_WITH_PEER;
    e.u.synchronizing.count = 1;
    e.u.synchronizing.total = 4;
    {
        vytest::StdoutCapture cap;
        EXPECT_TRUE(NetplaySession::cbOnEvent(&e));
        // 1 of 4 is printed as 1 * 100 / 4 = 25%.
        EXPECT_EQ(cap.take(), "rbn: synchronizing with peer 25%\n");
    }
    e.code = RBN_EVENTCODE_CONNECTION_INTERRUPTED;
    // An interruption sets the flag and pauses the transport once; the resume clears the flag and
    // resumes the transport once.
    NetplaySession::cbOnEvent(&e);
    EXPECT_TRUE(n->isInterrupted());
    EXPECT_EQ(transport.pauses, 1);
    e.code = RBN_EVENTCODE_CONNECTION_RESUMED;
    NetplaySession::cbOnEvent(&e);
    EXPECT_FALSE(n->isInterrupted());
    EXPECT_EQ(transport.resumes, 1);
}

}  // namespace
