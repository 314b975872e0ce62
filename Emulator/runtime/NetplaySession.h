// The glue through which every frame's inputs pass. Without a two-machine session it copies the
// two input records through a local buffer and hands them straight back; with one it feeds the
// rollback layer, saves and restores board states for rollbacks and carries the game setup
// (stage, characters, difficulty, pause, ready, start state) between the machines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Emulator/RBN/lib/RBNLib/rbn.h"

class RBNPacketSink;

class NetplaySession {
public:
    static NetplaySession* getInstance();

    static constexpr int kMaxInputSize = 8;
    static constexpr int kPacketSize = 4096;
    static constexpr int kStatePoolSize = 10;

    // Glue message types.
    enum MessageType { kMsgState = 0, kMsgStage = 1, kMsgCharacter = 2, kMsgPause = 3, kMsgResume = 4,
                       kMsgDifficulty = 5, kMsgReady = 6 };

    // Single-machine road.
    void startSingleplayer();
    bool isReadyToStart();
    bool isRunning() const;
    bool isConnected() const;
    void idle();
    // record: one input record of the input size; index 0 player 1, 1 player 2.
    bool addLocalInput(const unsigned char* record, int index);
    // destination: two input records, player 1 first.
    bool synchronizeInput(unsigned char* destination);
    void advanceFrame();
    void setStage(int stage);
    void setDifficulty(int difficulty);
    int getStage() const { return stage_.load(); }
    int getCharacter(int player) const;
    int getDifficulty() const { return difficulty_.load(); }
    void sendPause();
    void sendResume();
    void sendReady();
    void disconnect(bool notify);
    void onDisconnected(bool notifyPeer);

    // Behind a connection.
    void startMultiplayer();
    void onPeerConnected(const char* peerName, uint32_t peerId, uint32_t ownId);
    // length: the bytes of the message; shorter messages than their type needs are dropped.
    void onPeerMessage(const unsigned char* message, int length);
    bool selectCharacter(int character, bool force);
    void sendState();
    void onSetupFailed();
    void onPeerExit();
    void sendPacket(const unsigned char* message, int length);
    // Delivers the records of one received block to the rollback layer's sink.
    void pollPackets(RBNPacketSink& sink);

    int getLocalPlayer() const { return localPlayer_.load(); }
    int getInputSize() const { return inputSize_; }
    bool isSynchronized() const { return synchronized_.load(); }
    bool isPeerReady() const { return peerReady_.load(); }
    bool isPeerPaused() const { return peerPaused_.load(); }
    bool isInterrupted() const { return interrupted_.load(); }

    // Rollback callbacks (the records handed to the session hold these).
    static bool cbBeginGame(const char* game);
    static bool cbSaveGameState(unsigned char** buffer, int* length, int* checksum, int frame);
    static bool cbLoadGameState(unsigned char* buffer, int length);
    static bool cbLogGameState(char* fileName, unsigned char* buffer, int length);
    static void cbFreeBuffer(void* buffer);
    static bool cbAdvanceFrame(int flags);
    static bool cbOnEvent(RBNEventRecord* event);
    // Frees the pool's buffers (none may be in use).
    void releaseStatePool();
    int statePoolInUse() const;
    size_t statePoolBytes() const;
    // True while the rollback layer re-runs a frame that already ran (its events were reported).
    bool isResimulating() const { return resimulating_.load(); }

private:
    friend struct NetplaySessionTestAccess;
    NetplaySession() = default;
    void sendMessage(const int32_t* fields, int count);
    void closeSessionLocked();

    RBNSession* session_ = nullptr;
    RBNSession* doomed_ = nullptr;  // a session ended from inside one of its own calls
    int callDepth_ = 0;
    RBNPlayerHandle localHandle_ = 0;
    RBNPlayerHandle remoteHandle_ = 0;
    std::atomic<int> localPlayer_{1};
    int frameDelay_ = 0;
    int inputSize_ = kMaxInputSize;
    unsigned char localInputs_[2 * kMaxInputSize] = {};

    std::atomic<bool> peerReady_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> synchronized_{false};
    std::atomic<bool> peerPaused_{false};
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> lagReported_{false};
    std::atomic<bool> hasSession_{false};
    std::atomic<bool> resimulating_{false};
    std::atomic<int> stage_{-1};
    std::atomic<int> character1_{-1};
    std::atomic<int> character2_{-1};
    std::atomic<int> difficulty_{-1};
    uint32_t peerId_ = 0;
    // Guards every call into the rollback layer; re-entered by the session's own callbacks.
    mutable std::recursive_mutex mutex_;

    struct StateSlot {
        unsigned char* buffer = nullptr;
        size_t capacity = 0;
        int streamLength = 0;  // the board's stream, then its rollback record, then the runner's
        int recordLength = 0;
        bool inUse = false;
    };
    StateSlot pool_[kStatePoolSize];
    unsigned char packet_[kPacketSize] = {};
};
