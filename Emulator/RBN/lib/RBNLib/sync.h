// Frame keeping of a session: frame count, saved states every third frame, one input
// queue per player, prediction limit and rollback.
#pragma once

#include "Emulator/RBN/lib/RBNLib/game_input.h"
#include "Emulator/RBN/lib/RBNLib/input_queue.h"
#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "Emulator/RBN/lib/RBNLib/ring_buffer.h"
#include "Emulator/RBN/lib/RBNLib/types.h"

#define MAX_PREDICTION_FRAMES 10   // saved-state slots

class Sync {
public:
    struct Config {
        RBNSessionCallbacks callbacks;
        int num_prediction_frames;
        int num_players;
        int input_size;
    };
    struct Event {
        enum { ConfirmedInput } type;
        union {
            struct { GameInput input; } confirmedInput;
        } u;
    };
    struct SavedFrame {
        unsigned char* buf = nullptr;
        int cbuf = 0;
        int frame = 0;
        int checksum = 0;
    };

    explicit Sync(ConnectStatus* connect_status);
    virtual ~Sync();

    void init(const Config& config);

    void setLastConfirmedFrame(int frame);
    void setFrameDelay(int queue, int delay);
    bool addLocalInput(int queue, GameInput& input);
    void addRemoteInput(int queue, GameInput& input);
    // Whether a peer's input can be added to the queue without breaking its order or size.
    bool acceptsRemoteInput(int queue, const GameInput& input) const;
    int synchronizeInputs(void* values, int size);
    void checkSimulation(int timeout);
    void adjustSimulation(int seek_to);
    void incrementFrame();

    int getFrameCount() const { return _framecount; }
    int getLastConfirmedFrame() const { return _last_confirmed_frame; }
    bool inRollback() const { return _rollingback; }
    int firstIncorrectFrame() const;   // smallest over the queues, -1 for none

    bool getEvent(Event& e);

    // Saved-state slots (the sync test copies the latest one).
    const SavedFrame& getLastSavedFrame() const;
    void loadFrame(int frame);
    void saveCurrentFrame();
    int findSavedFrameIndex(int frame) const;   // -1 when no slot holds a state of that frame

protected:
    bool checkSimulationConsistency(int* seekTo);
    void resetPrediction(int frameNumber);
    bool inputsKeptFrom(int frame) const;

    RBNSessionCallbacks _callbacks;
    SavedFrame _frames[MAX_PREDICTION_FRAMES];
    int _head = 0;

    Config _config;
    bool _rollingback = false;
    int _last_confirmed_frame = -1;
    int _framecount = 0;
    int _max_prediction_frames = 0;

    InputQueue* _input_queues = nullptr;

    RingBuffer<Event, 64> _event_queue;
    ConnectStatus* _local_connect_status;
};
