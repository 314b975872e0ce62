// One level captured as its start save state plus both players' inputs of every frame.
// File (little-endian): version int32 = 1; a 40-byte header (data bytes, frame count, stage,
// difficulty, two-players byte, 7 zero bytes, start time int64, state size, 4 zero bytes); the
// frames (player 1's record then player 2's); the start state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ReplayRecord {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kHeaderSize = 40;
    static constexpr int kInitialCapacity = 512;
    static constexpr int kMaxNameSuffix = 999;

    ReplayRecord() = default;
    ~ReplayRecord();
    ReplayRecord(const ReplayRecord&) = delete;
    ReplayRecord& operator=(const ReplayRecord&) = delete;

    // Starts a record now, with the booted board's current state as its start state.
    void create(int frameSize, int stage, int difficulty, bool twoPlayers);
    void appendFrame(int index, const unsigned char* inputs);
    // Leaves destination as it was when the frame is not in the record.
    void readFrame(int index, unsigned char* destination) const;
    // Writes fileName() in Documents; when another record's file already has that name (two
    // records started in the same minute), the first free name with "_2", "_3", ... before the
    // extension. A record saved again rewrites its own file.
    void save();
    void load(const char* fileName, bool headerOnly);

    // "%04i%02i%02i%02i%02i.rec" of the start time in local time.
    std::string fileName() const;
    // The name the last save wrote (empty before the first save).
    const std::string& savedName() const { return savedName_; }

    bool isLoaded() const { return loaded_; }
    int getFrameCount() const { return frameCount_; }
    int getCapacity() const { return capacity_; }
    int getFrameSize() const { return frameSize_; }
    int getStage() const { return stage_; }
    int getDifficulty() const { return difficulty_; }
    bool isTwoPlayers() const { return twoPlayers_ != 0; }
    int64_t getStartTime() const { return startTime_; }
    int getStateSize() const { return stateSize_; }
    void setStartTime(int64_t t) { startTime_ = t; }

private:
    void freeBuffers();
    FILE* openForSave(std::string* name);
    // The 40-byte header after the version word, for both directions (ReplayRecord.cpp).
    template <typename Stream, typename Record>
    static void headerFields(Stream& s, Record& r);

    unsigned char* frames_ = nullptr;
    // Header fields.
    int32_t dataBytes_ = 0;
    int32_t frameCount_ = 0;
    int32_t stage_ = 0;
    int32_t difficulty_ = 0;
    uint8_t twoPlayers_ = 0;
    int64_t startTime_ = 0;
    int32_t stateSize_ = 0;
    int capacity_ = 0;
    int frameSize_ = 16;
    bool loaded_ = false;
    unsigned char* state_ = nullptr;
    std::string savedName_;
};
