// Save-state files and replay records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "Emulator/runtime/ReplayRecord.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives the full path of a name in the documents folder; the path the call returns is copied and
// then released with free.
std::string docPath(const std::string& name) {
    char* p = getDocumentsFilePath(name.c_str());
    std::string s = p;
    std::free(p);
    return s;
}

// Writes x little-endian at `at`: 48 becomes 30 00 00 00. get32 reads the bytes back, so FF FF FF
// F0 (at `at` onward: F0 FF FF FF) reads as -16.
void put32(std::vector<uint8_t>& v, size_t at, int32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(uint32_t(x) >> (8 * i));
}
int32_t get32(const std::vector<uint8_t>& v, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(v[at + i]) << (8 * i);
    return int32_t(u);
}

// A replay file: version, 40-byte header, frames, state.
std::vector<uint8_t> replayFile(int32_t version, int32_t dataBytes, int32_t frameCount, int32_t stateSize,
                                size_t payload) {
    // The header fields go at fixed offsets and every payload byte (frames, then state) is 0xAB.
    // The file is 4 + 40 + payload bytes.
    std::vector<uint8_t> f(44 + payload, 0xAB);
    put32(f, 0, version);
    put32(f, 4, dataBytes);
    put32(f, 8, frameCount);
    // Stage 2 at offset 12, the field getStage reads back, and 1 at offset 16.
    put32(f, 12, 2);
    put32(f, 16, 1);
    // This also zeroes offsets 36 to 39, so the state size has to be written after it.
    std::memset(&f[20], 0, 24);
    put32(f, 36, stateSize);
    return f;
}

// Each test gets a fresh resource folder through VY_RESOURCE_DIR and a new FakeBoard booted as
// "vyrdan". keepBoard keeps the board alive after the test, because the runner holds it until the
// next boot. TearDown points the variable back at the source resources.
class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        resources = std::make_unique<vytest::TempDir>();
        setenv("VY_RESOURCE_DIR", resources->path().c_str(), 1);
        Emulator::getInstance();
        board = keepBoard(new FakeBoard());
        Emulator::Boot(board, "vyrdan");
    }
    void TearDown() override { setenv("VY_RESOURCE_DIR", VY_SOURCE_DIR "/resources", 1); }
    std::unique_ptr<vytest::TempDir> resources;
    FakeBoard* board = nullptr;
};

// Loads a state file from the resource folder: the board gets exactly the file's bytes, and its
// answer is the result.
TEST_F(StateFileTest, LoadHandsTheBoardExactlyTheFileBytes) {
    std::vector<uint8_t> bytes = {9, 8, 7, 6, 5, 4, 3};
    ASSERT_TRUE(vytest::writeFile(resources->file("start"), bytes.data(), bytes.size()));
    EXPECT_TRUE(Emulator::getInstance()->loadStateFile("start", nullptr));
    EXPECT_EQ(board->loaded, bytes);
    // The board's refusal is passed on.
    board->acceptLoad = false;
    EXPECT_FALSE(Emulator::getInstance()->loadStateFile("start", nullptr));
    // An empty file is a stream of length 0 for the board to judge.
    board->acceptLoad = true;
    ASSERT_TRUE(vytest::writeFile(resources->file("empty"), "", 0));
    EXPECT_TRUE(Emulator::getInstance()->loadStateFile("empty", nullptr));
    EXPECT_TRUE(board->loaded.empty());
}

TEST_F(StateFileTest, MissingAndUnreadableFilesAreRefusedWithTheirLines) {
    std::string out;
    // Kept so the end of the test can show that none of the three refused loads reached the board.
    int calls = board->loadCalls;
    {
        vytest::StderrCapture cap;
        EXPECT_FALSE(Emulator::getInstance()->loadStateFile("roms/vyrdan/none", nullptr));
        out = cap.take();
    }
    // The line names the file as given and then its full path under the resource folder.
    EXPECT_EQ(out, "failed to open savestate roms/vyrdan/none (" + resources->path() + "/roms/vyrdan/none)\n");
    // A name that opens but cannot be read as a whole (a folder) is refused, never reported as
    // success, and the board sees nothing.
    mkdir(resources->file("folder").c_str(), 0755);
    {
        vytest::StderrCapture cap;
        EXPECT_FALSE(Emulator::getInstance()->loadStateFile("folder", nullptr));
        out = cap.take();
    }
    EXPECT_EQ(out, "failed to read savestate folder\n");
    // So is a file larger than any state of the board.
    board->stateSize = 4;
    ASSERT_TRUE(vytest::writeFile(resources->file("big"), "12345", 5));
    {
        vytest::StderrCapture cap;
        EXPECT_FALSE(Emulator::getInstance()->loadStateFile("big", nullptr));
        out = cap.take();
    }
    EXPECT_EQ(out, "failed to read savestate big\n");
    EXPECT_EQ(board->loadCalls, calls);
}

// Saving writes the board's saveState bytes into the documents folder under the given name.
TEST_F(StateFileTest, SaveWritesTheStreamToDocuments) {
    board->state = {1, 2, 3};
    ASSERT_TRUE(Emulator::getInstance()->saveStateFile("mine", nullptr));
    EXPECT_EQ(vytest::readFile(docPath("mine")), (std::vector<uint8_t>{1, 2, 3}));
    // Loading it back twice gives the same machine.
    std::vector<uint8_t> bytes = vytest::readFile(docPath("mine"));
    ASSERT_TRUE(vytest::writeFile(resources->file("again"), bytes.data(), bytes.size()));
    ASSERT_TRUE(Emulator::getInstance()->loadStateFile("again", nullptr));
    auto first = board->loaded;
    ASSERT_TRUE(Emulator::getInstance()->loadStateFile("again", nullptr));
    EXPECT_EQ(board->loaded, first);
}

// A save the board refuses, or one without a board, never touches the file already there.
TEST_F(StateFileTest, ARefusedSaveLeavesTheOldFileWhole) {
    // The four bytes already there must survive the refused save.
    const std::vector<uint8_t> old = {7, 7, 7, 7};
    ASSERT_TRUE(vytest::writeFile(docPath("slot"), old.data(), old.size()));
    board->state.assign(size_t(board->stateSize) + 1, 0x11);  // more than the board's state size
    EXPECT_FALSE(Emulator::getInstance()->saveStateFile("slot", nullptr));
    EXPECT_EQ(vytest::readFile(docPath("slot")), old);
    // A folder in the way: the write fails with its line and nothing is left beside it.
    board->state = {1, 2};
    // A folder with a file in it sits where the save would go, so the save cannot replace it.
    mkdir(docPath("held").c_str(), 0755);
    ASSERT_TRUE(vytest::writeFile(docPath("held") + "/inside", "x", 1));
    std::string out;
    {
        vytest::StderrCapture cap;
        EXPECT_FALSE(Emulator::getInstance()->saveStateFile("held", nullptr));
        out = cap.take();
    }
    EXPECT_EQ(out, "failed to write savestate held\n");
    // No name containing ".tmp" may remain in either folder after the failed saves.
    for (const char* name : {"slot", "held"}) {
        std::string dir = docPath(name).substr(0, docPath(name).rfind('/'));
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    std::filesystem::remove_all(docPath("held"));
    std::remove(docPath("slot").c_str());
}

// A saver killed at any moment leaves either the previous whole state or the next one.
TEST_F(StateFileTest, AKilledSaveNeverLeavesATruncatedFile) {
    // 4 << 20 bytes (4194304) is a save large enough for a kill to land while it is being written.
    const size_t bytes = 4u << 20;
    board->stateSize = int(bytes);
    board->state.assign(bytes, 0);
    // A first whole, all-zero save, so the file exists before any child runs.
    ASSERT_TRUE(Emulator::getInstance()->saveStateFile("killed", nullptr));
    for (int round = 0; round < 10; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop: each pass fills the state with the next byte value (1
        // to 255, then wrapping) and saves, until the parent kills it.
        if (child == 0) {
            for (uint8_t fill = 1;; ++fill) {
                std::memset(board->state.data(), fill, bytes);
                Emulator::getInstance()->saveStateFile("killed", nullptr);
            }
        }
        // 3 ms in round 0, 2 ms more each round up to 21 ms, so the kills land at different points
        // of a save.
        usleep(useconds_t(3000 + round * 2000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::vector<uint8_t> f = vytest::readFile(docPath("killed"));
        // The file must be full size with every byte equal to the first: one whole save of one
        // fill value.
        ASSERT_EQ(f.size(), bytes) << "round " << round;
        ASSERT_EQ(std::count(f.begin(), f.end(), f[0]), std::ptrdiff_t(bytes)) << "round " << round;
    }
    // A prefix match on "killed.tmp" removes whatever temporary files the killed children left,
    // then the file itself.
    std::string dir = docPath("killed").substr(0, docPath("killed").rfind('/'));
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("killed.tmp", 0) == 0) std::filesystem::remove(e.path());
    std::remove(docPath("killed").c_str());
}

class ReplayTest : public StateFileTest {};

// Frames are 16 bytes. 512 appends end at a capacity of exactly 512 with nothing printed; the
// 513th doubles it to 1024 with one line.
TEST_F(ReplayTest, AppendGrowsByDoublingAndReadsBack) {
    ReplayRecord r;
    r.create(16, 3, 1, true);
    unsigned char in[16];
    std::string out;
    {
        vytest::StdoutCapture cap;
        for (int i = 0; i < 512; ++i) {
            std::memset(in, i & 0xFF, 16);
            r.appendFrame(i, in);
        }
        EXPECT_EQ(r.getCapacity(), 512);
        EXPECT_EQ(cap.take(), "");
    }
    {
        vytest::StdoutCapture cap;
        std::memset(in, 0x5A, 16);
        r.appendFrame(512, in);
        out = cap.take();
    }
    EXPECT_EQ(out, "record buffer grew to 1024 frames\n");
    EXPECT_EQ(r.getCapacity(), 1024);
    EXPECT_EQ(r.getFrameCount(), 513);
    unsigned char got[16];
    // Frame 300 was filled with 300 & 0xFF, which is 44.
    r.readFrame(300, got);
    EXPECT_EQ(got[0], 300 & 0xFF);
    r.readFrame(512, got);
    EXPECT_EQ(got[15], 0x5A);
    // Filled with 0xEE so the refused read of frame 513 is shown to leave the buffer untouched.
    std::memset(got, 0xEE, 16);
    {
        vytest::StderrCapture cap;
        r.readFrame(513, got);
        out = cap.take();
    }
    EXPECT_EQ(out, "frame 513 not present in recording\n");
    EXPECT_EQ(got[0], 0xEE);
}

// Three 16-byte frames and a 5-byte state: 4 + 40 + 48 + 5 = 97 bytes in the file.
TEST_F(ReplayTest, SaveWritesTheLayoutAndLoadRestoresIt) {
    board->state = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    ReplayRecord r;
    r.create(16, 4, 2, true);
    r.setStartTime(1700000000);
    unsigned char in[16];
    for (int i = 0; i < 3; ++i) {
        std::memset(in, 0x10 + i, 16);
        r.appendFrame(i, in);
    }
    std::string name = r.fileName();
    // A 12-character base, then ".rec".
    ASSERT_EQ(name.size(), 16u);
    EXPECT_EQ(name.substr(12), ".rec");
    std::string out;
    {
        vytest::StdoutCapture cap;
        r.save();
        out = cap.take();
    }
    EXPECT_EQ(out, "wrote record to " + name + "\n");
    std::vector<uint8_t> f = vytest::readFile(docPath(name));
    ASSERT_EQ(f.size(), 4u + 40 + 48 + 5);
    EXPECT_EQ(get32(f, 0), 1);
    EXPECT_EQ(get32(f, 4), 48);
    EXPECT_EQ(get32(f, 8), 3);
    EXPECT_EQ(get32(f, 12), 4);
    EXPECT_EQ(get32(f, 16), 2);
    // A single byte 1 at offset 20, followed by seven zero bytes up to the start time at 28.
    EXPECT_EQ(f[20], 1);
    for (int i = 21; i < 28; ++i) EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(get32(f, 28), 1700000000);
    EXPECT_EQ(get32(f, 32), 0);
    // The state length 5 at offset 36, zero at 40, then frames from 44. The last byte of frame 2
    // is at 44 + 47, and the state starts at 44 + 48 = 92.
    EXPECT_EQ(get32(f, 36), 5);
    EXPECT_EQ(get32(f, 40), 0);
    EXPECT_EQ(f[44], 0x10);
    EXPECT_EQ(f[44 + 47], 0x12);
    EXPECT_EQ(f[92], 0xC1);

    ReplayRecord back;
    // Loading also hands the stored state to the board, as `loaded` shows.
    back.load(name.c_str(), false);
    ASSERT_TRUE(back.isLoaded());
    EXPECT_EQ(back.getFrameCount(), 3);
    EXPECT_EQ(back.getFrameSize(), 16);
    EXPECT_EQ(back.getStage(), 4);
    EXPECT_EQ(board->loaded, (std::vector<uint8_t>{0xC1, 0xC2, 0xC3, 0xC4, 0xC5}));
    unsigned char got[16];
    back.readFrame(1, got);
    EXPECT_EQ(got[0], 0x11);

    std::vector<std::string> names;
    // The saved name is found among the replay files listed from documents.
    Emulator::listReplayFiles(&names);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    std::remove(docPath(name).c_str());
}

TEST_F(ReplayTest, LoadRefusesBadFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // short.rec has 2 bytes, too few for the version; header.rec stops inside the header. wide.rec
    // gives 4096 bytes to 1 frame and narrow.rec 16 bytes to 2 frames, where each frame must be 16
    // bytes. uneven.rec gives 40 bytes to 2 frames, 20 each. state.rec claims 1000 state bytes
    // where only 4 follow the frames.
    const Case cases[] = {
        {"v2.rec", replayFile(2, 16, 1, 0, 16), "unknown record version 2\n"},
        {"short.rec", std::vector<uint8_t>{1, 0}, "failed to read record version from file short.rec\n"},
        {"header.rec", std::vector<uint8_t>{1, 0, 0, 0, 16, 0}, "failed to read record header from file header.rec\n"},
        // No frames: no frame size.
        {"zero.rec", replayFile(1, 0, 0, 0, 0), "failed to read record data from file zero.rec (0 bytes)\n"},
        // Sizes the file cannot hold are refused before anything is allocated.
        {"huge.rec", replayFile(1, 0x7FFFFFF0, 1, 0, 16),
         "failed to read record data from file huge.rec (2147483632 bytes)\n"},
        {"negative.rec", replayFile(1, -16, 1, 0, 16), "failed to read record data from file negative.rec (-16 bytes)\n"},
        // A frame is the runner's two 8-byte input records; any other frame size is refused
        // before anything is allocated (it would be copied into a 16-byte buffer per frame).
        {"wide.rec", replayFile(1, 4096, 1, 0, 4096), "failed to read record data from file wide.rec (4096 bytes)\n"},
        {"narrow.rec", replayFile(1, 16, 2, 0, 16), "failed to read record data from file narrow.rec (16 bytes)\n"},
        {"uneven.rec", replayFile(1, 40, 2, 0, 40), "failed to read record data from file uneven.rec (40 bytes)\n"},
        {"state.rec", replayFile(1, 16, 1, 1000, 20),
         "failed to read record savestate from file state.rec (1000 bytes)\n"},
    };
    // Compared after the loop: a refused file never reaches the board's loadState.
    int loadCalls = board->loadCalls;
    for (const Case& c : cases) {
        ASSERT_TRUE(vytest::writeFile(docPath(c.name), c.bytes.data(), c.bytes.size()));
        ReplayRecord r;
        std::string out;
        {
            vytest::StderrCapture cap;
            r.load(c.name, false);
            out = cap.take();
        }
        EXPECT_EQ(out, c.line) << c.name;
        EXPECT_FALSE(r.isLoaded()) << c.name;
        std::remove(docPath(c.name).c_str());
    }
    EXPECT_EQ(board->loadCalls, loadCalls);  // the board never saw a refused record's state
    vytest::StderrCapture cap;
    ReplayRecord r;
    // A file that does not exist gets its own line.
    r.load("absent.rec", false);
    EXPECT_EQ(cap.take(), "failed to open record file absent.rec\n");
}

// Records started in the same minute share the name pattern but never each other's file.
TEST_F(ReplayTest, RecordsOfTheSameMinuteKeepTheirOwnFiles) {
    board->state = {0xE1};
    // Starts 0, 5 and 10 s after a whole minute, so all three records share one 12-character base
    // name.
    const int64_t start = 1700000040;  // on a whole minute, in UTC and in every local time
    std::vector<std::unique_ptr<ReplayRecord>> records;
    unsigned char in[16];
    for (int k = 0; k < 3; ++k) {
        records.emplace_back(new ReplayRecord());
        records.back()->create(16, k + 1, 0, false);
        records.back()->setStartTime(start + k * 5);
        std::memset(in, 0x30 + k, 16);
        records.back()->appendFrame(0, in);
    }
    const std::string base = records[0]->fileName().substr(0, 12);
    // The third record's own name is the plain base, so the name carries nothing finer than the
    // minute.
    ASSERT_EQ(records[2]->fileName(), base + ".rec");
    const std::string names[] = {base + ".rec", base + "_2.rec", base + "_3.rec"};
    // Saved in order: the first takes base.rec, and the others find it taken and get _2 and _3.
    // savedName reports the file each one used.
    for (int k = 0; k < 3; ++k) {
        vytest::StdoutCapture cap;
        records[size_t(k)]->save();
        EXPECT_EQ(cap.take(), "wrote record to " + names[k] + "\n");
        EXPECT_EQ(records[size_t(k)]->savedName(), names[k]);
    }
    // A record saved again rewrites its own file.
    records[0]->appendFrame(1, in);
    records[0]->save();
    EXPECT_EQ(vytest::readFile(docPath(names[0])).size(), 4u + 40 + 32 + 1);
    for (int k = 0; k < 3; ++k) {
        ReplayRecord back;
        back.load(names[k].c_str(), false);
        ASSERT_TRUE(back.isLoaded()) << names[k];
        // Each file's stage is the k + 1 given to its own create, so no record overwrote another's
        // file.
        EXPECT_EQ(back.getStage(), k + 1);
        std::remove(docPath(names[k]).c_str());
    }
    std::vector<std::string> left;
    Emulator::listReplayFiles(&left);
    // With the three files removed, no record is left in documents.
    EXPECT_TRUE(left.empty());
}

TEST_F(ReplayTest, ABoardThatRefusesTheStateLeavesTheRecordUnloaded) {
    // The header claims 4 state bytes and the payload is 16 frame bytes plus 4 state bytes, so the
    // file is whole and only the board refuses.
    std::vector<uint8_t> f = replayFile(1, 16, 1, 4, 20);
    ASSERT_TRUE(vytest::writeFile(docPath("refused.rec"), f.data(), f.size()));
    board->acceptLoad = false;
    ReplayRecord r;
    vytest::StderrCapture cap;
    r.load("refused.rec", false);
    EXPECT_EQ(cap.take(), "failed to load record savestate from file refused.rec\n");
    EXPECT_FALSE(r.isLoaded());
    std::remove(docPath("refused.rec").c_str());
}

// Each 16-byte frame holds player 1's 8 bytes, then player 2's. onFrame packs input1 into the low
// byte and input2 into the next, so frame 0 gives 0x21 and frame 1 gives 0x4200. After the last
// frame the handler's emuExit runs once.
TEST_F(ReplayTest, RunReplayPlaysTheRecordedInputsThenExits) {
    struct Exits : EmulatorHandler {
        std::atomic<int> exits{0};
        const char* getHandlerName() override { return "Replay"; }
        void emuExit() override { exits++; }
    } handler;
    Emulator::SetHandler(&handler);
    std::vector<uint8_t> f = replayFile(1, 32, 2, 0, 32);
    // Only the two set bytes differ from zero.
    for (int i = 0; i < 32; ++i) f[44 + i] = 0;
    f[44] = 0x21;       // frame 0, player 1
    f[44 + 16 + 8] = 0x42;  // frame 1, player 2
    ASSERT_TRUE(vytest::writeFile(docPath("play.rec"), f.data(), f.size()));
    // The game layer prepares the start: frame count 0.
    AppConfig::getInstance()->setGameId(8);
    ASSERT_TRUE(Emulator::getInstance()->prepareStart());
    std::vector<uint32_t> seen;
    // Runs inside runFrame on the emulation thread, once per replayed frame.
    board->onFrame = [&](int) { seen.push_back(board->input1.load() | board->input2.load() << 8); };
    Emulator::RunReplay("play.rec");
    ASSERT_TRUE(waitFor([&] { return handler.exits.load() == 1; }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x21, 0x4200}));
    // The runner is stopped before the next replay. A missing file calls emuExit straight away, so
    // the count is checked without waiting.
    Emulator::getInstance()->stop();
    Emulator::RunReplay("absent.rec");
    EXPECT_EQ(handler.exits.load(), 2);
    Emulator::SetHandler(nullptr);
    std::remove(docPath("play.rec").c_str());
}

// In edition 9 with record mode 1, a level records its inputs into the runner's replay record.
TEST_F(ReplayTest, ALevelInAnotherEditionRecordsItsInputs) {
    struct Quiet : EmulatorHandler {
        const char* getHandlerName() override { return "Quiet"; }
        void emuStart() override {}
    } handler;
    Emulator::SetHandler(&handler);
    AppConfig::getInstance()->setEdition(9);
    AppConfig::getInstance()->setGameId(8);
    AppConfig::getInstance()->setRecordMode(1);
    Emulator* e = Emulator::getInstance();
    EmulatorTestAccess::setEdition(9);
    // Its destructor runs on any return, including a failed ASSERT, and puts edition 7 and record
    // mode 2 back for later tests.
    struct EditionGuard {
        ~EditionGuard() {
            AppConfig::getInstance()->setEdition(7);
            AppConfig::getInstance()->setRecordMode(2);
            EmulatorTestAccess::setEdition(7);
        }
    } guard;
    board->state = {0xD1, 0xD2};
    ASSERT_TRUE(e->prepareStart());
    // Index 1 is player 2, so byte 8 of frame 0 is 0x8.
    e->pressButtons(0x8, 1);
    Emulator::StageSelect(2);
    Emulator::RunLevel();
    // At least three frames run, then the pause holds the count still: the record has one frame
    // per runFrame.
    ASSERT_TRUE(waitFor([&] { return board->frames.load() >= 3; }));
    e->pause();
    ASSERT_NE(e->getReplayRecord(), nullptr);
    int frames = e->getReplayRecord()->getFrameCount();
    EXPECT_EQ(frames, board->frames.load());
    EXPECT_EQ(e->getReplayRecord()->getStage(), 2);
    std::string name = e->getReplayRecord()->fileName();
    {
        vytest::StdoutCapture cap;
        Emulator::SaveReplay();
        EXPECT_EQ(cap.take(), "Emulator::SaveReplay\nwrote record to " + name + "\n");
    }
    std::vector<uint8_t> f = vytest::readFile(docPath(name));
    // 44 header bytes, 16 per frame, and FakeBoard's 2 state bytes.
    ASSERT_EQ(f.size(), size_t(44 + 16 * frames + 2));
    EXPECT_EQ(f[44 + 8], 0x8);  // player 2's button in frame 0
    EXPECT_EQ(f[44 + 16 * frames], 0xD1);
    std::remove(docPath(name).c_str());
    e->stop();
    Emulator::SetHandler(nullptr);
}

TEST_F(ReplayTest, SaveReplayOutsideALevelIsRefused) {
    // Outside a level, SaveReplay prints its own name line and then refuses with a warning.
    EmulatorTestAccess::setStepState(3);  // the how-to-play
    vytest::StdoutCapture cap;
    vytest::StderrCapture warnings;
    Emulator::SaveReplay();
    EXPECT_EQ(cap.take(), "Emulator::SaveReplay\n");
    EXPECT_EQ(warnings.take(), "could not save replay; not ingame!\n");
}

}  // namespace
