/*
 * Sync keeps the frame count, a ring of MAX_PREDICTION_FRAMES saved-state slots filled at frame 0
 * and then every third frame, and one InputQueue per player. Local inputs are stamped with the
 * current frame and refused at the prediction limit, while remote inputs go straight to their
 * queue. synchronizeInputs builds the combined input buffer for the current frame. When a queue
 * reports a wrong prediction, adjustSimulation loads the nearest usable saved state at or before
 * that frame and replays forward through advance_frame. init must run before the input calls,
 * because it creates the queues.
 */
#include "Emulator/RBN/lib/RBNLib/sync.h"

#include <cstdio>
#include <cstring>
#include "log/Log.h"

// Zeroing the callbacks leaves free_buffer null, so a Sync destroyed before init releases no
// buffers.
Sync::Sync(ConnectStatus* connect_status) : _local_connect_status(connect_status) {
    std::memset(&_callbacks, 0, sizeof(_callbacks));
    std::memset(&_config, 0, sizeof(_config));
}

Sync::~Sync() {
    // The caller keeps ownership of the state buffers; hand every slot back.
    for (int i = 0; i < MAX_PREDICTION_FRAMES; i++) {
        if (_callbacks.free_buffer) {
            _callbacks.free_buffer(_frames[i].buf);
        }
        _frames[i].buf = nullptr;
    }
    delete[] _input_queues;
    _input_queues = nullptr;
}

void Sync::init(const Config& config) {
    _config = config;
    _callbacks = config.callbacks;
    _framecount = 0;
    _rollingback = false;
    _max_prediction_frames = config.num_prediction_frames;

    // Calling init again drops the old queues; a player count of zero or less leaves no queues at
    // all.
    delete[] _input_queues;
    _input_queues = nullptr;
    if (_config.num_players > 0) {
        _input_queues = new InputQueue[_config.num_players];
        for (int i = 0; i < _config.num_players; i++) {
            _input_queues[i].init(i, _config.input_size);
        }
    }
}

void Sync::setLastConfirmedFrame(int frame) {
    _last_confirmed_frame = frame;
    // Every queue discards frames up to one before the confirmed frame, so confirming frame 10
    // discards inputs through frame 9. A value of 0 or below discards nothing.
    if (_last_confirmed_frame > 0) {
        for (int i = 0; i < _config.num_players; i++) {
            _input_queues[i].discardConfirmedFrames(frame - 1);
        }
    }
}

void Sync::setFrameDelay(int queue, int delay) {
    _input_queues[queue].setFrameDelay(delay);
}

bool Sync::addLocalInput(int queue, GameInput& input) {
    // Example: with a limit of 8, framecount 8 and last confirmed -1, frames_behind is 9 and the
    // input is refused. At framecount 5 the first test fails, so the input passes even though
    // nothing is confirmed yet.
    int frames_behind = _framecount - _last_confirmed_frame;
    if (_framecount >= _max_prediction_frames && frames_behind >= _max_prediction_frames) {
        rbnLog("Rejecting input from emualtor: reached prediction barrier.\n");
        return false;
    }

    // incrementFrame never saves frame 0, so the first local input saves the initial state.
    if (_framecount == 0) {
        saveCurrentFrame();
    }

    rbnLog("Sending undelayed local frame %d to queue %d.\n", _framecount, queue);
    // This overwrites the frame field, so any frame number the caller set is ignored.
    input.frame = _framecount;
    _input_queues[queue].addInput(input);
    return true;
}

void Sync::addRemoteInput(int queue, GameInput& input) {
    _input_queues[queue].addInput(input);
}

// An out-of-range queue index is rejected before the array is indexed.
bool Sync::acceptsRemoteInput(int queue, const GameInput& input) const {
    return queue >= 0 && queue < _config.num_players && _input_queues[queue].accepts(input);
}

int Sync::synchronizeInputs(void* values, int size) {
    int disconnect_flags = 0;
    uint8_t* output = static_cast<uint8_t*>(values);

    // The buffer needs input_size bytes per player; for example, 2 players with 4 bytes each need
    // at least 8 bytes.
    RBN_ASSERT(size >= _config.num_players * _config.input_size);

    // Any bytes past num_players * input_size stay zero.
    std::memset(output, 0, size);
    for (int i = 0; i < _config.num_players; i++) {
        GameInput input;
        // A player disconnected before this frame gets erased input and its bit set. For example,
        // player 1 gone after frame 30 sets bit value 2 from frame 31 on.
        if (_local_connect_status[i].disconnected && _framecount > _local_connect_status[i].last_frame) {
            disconnect_flags |= (1 << i);
            input.erase();
        } else {
            _input_queues[i].getInput(_framecount, &input);
        }
        std::memcpy(output + (i * _config.input_size), input.bits, _config.input_size);
    }
    return disconnect_flags;
}

int Sync::firstIncorrectFrame() const {
    int seek_to = -1;
    for (int i = 0; i < _config.num_players; i++) {
        int incorrect = _input_queues[i].getFirstIncorrectFrame();
        // Queues that report NullFrame are skipped, and the smallest real frame across the queues
        // wins.
        if (incorrect != GameInput::NullFrame && (seek_to == -1 || incorrect < seek_to)) {
            seek_to = incorrect;
        }
    }
    return seek_to;
}

// This returns true when no queue has a wrong prediction; seekTo is written only when it returns
// false.
bool Sync::checkSimulationConsistency(int* seekTo) {
    int first_incorrect = firstIncorrectFrame();
    if (first_incorrect == GameInput::NullFrame) {
        rbnLog("prediction ok.  proceeding.\n");
        return true;
    }
    *seekTo = first_incorrect;
    return false;
}

// The timeout argument is not used.
void Sync::checkSimulation(int timeout) {
    int seek_to;
    if (!checkSimulationConsistency(&seek_to)) {
        adjustSimulation(seek_to);
    }
}

// A save follows each increment that lands on a multiple of 3, so with 10 slots the ring covers
// the last 30 frames.
void Sync::incrementFrame() {
    _framecount++;
    if (_framecount % 3 == 0) {
        saveCurrentFrame();
    }
}

void Sync::adjustSimulation(int seek_to) {
    int framecount = _framecount;

    // States are saved at every third frame only.
    seek_to = (seek_to / 3) * 3;
    // A frame whose save failed holds no state: go back to the latest one that does, as
    // long as the queues still hold the inputs from there on.
    while (seek_to != _framecount && seek_to >= 3 && findSavedFrameIndex(seek_to) < 0 &&
           inputsKeptFrom(seek_to - 3)) {
        seek_to -= 3;
    }
    // Example: a wrong input at frame 17 while at frame 20 seeks to 15 and replays 5 frames.
    int count = _framecount - seek_to;

    // inRollback reports true while the replay below runs.
    _rollingback = true;
    vy::log::debug("rollback: %i frames\n", count);

    loadFrame(seek_to);
    RBN_ASSERT(_framecount == seek_to);

    resetPrediction(_framecount);
    // Each advance_frame call must raise _framecount by one, and the assertion after the loop
    // checks the total.
    for (int i = 0; i < count; i++) {
        _callbacks.advance_frame(0);
    }
    RBN_ASSERT(_framecount == framecount);

    _rollingback = false;
}

// Loading the current frame does nothing. Otherwise the slot after the loaded one becomes the next
// write position, so the saves made during the replay overwrite the slots of the frames being
// redone.
void Sync::loadFrame(int frame) {
    if (frame == _framecount) {
        rbnLog("Skipping NOP.\n");
        return;
    }

    int index = findSavedFrameIndex(frame);
    // A missing state ends the process through RBN_ASSERT, because adjustSimulation only seeks to
    // frames that have a saved state.
    if (index < 0) {
        RBN_ASSERT(FALSE);
    }
    _head = index;
    SavedFrame* state = _frames + _head;

    rbnLog("=== Loading frame info %d (size: %d  checksum: %08x).\n", state->frame, state->cbuf, state->checksum);
    RBN_ASSERT(state->buf && state->cbuf);
    _callbacks.load_game_state(state->buf, state->cbuf);

    _framecount = state->frame;
    _head = (_head + 1) % MAX_PREDICTION_FRAMES;
}

void Sync::saveCurrentFrame() {
    SavedFrame* state = _frames + _head;
    // The slot's previous buffer goes back to the game before the slot is reused.
    if (state->buf) {
        _callbacks.free_buffer(state->buf);
        state->buf = nullptr;
    }
    state->frame = _framecount;
    state->cbuf = 0;
    state->checksum = 0;
    bool ok = _callbacks.save_game_state(&state->buf, &state->cbuf, &state->checksum, state->frame);
    if (!ok) {
        // A failed save leaves the slot without a loadable state; any buffer it handed out
        // is still returned when the slot is reused.
        state->cbuf = 0;
    }
    rbnLog("=== Saved frame info %d (size: %d  checksum: %08x).\n", state->frame, state->cbuf, state->checksum);
    _head = (_head + 1) % MAX_PREDICTION_FRAMES;
}

// This returns the slot just before _head, wrapping from slot 0 to the last slot.
const Sync::SavedFrame& Sync::getLastSavedFrame() const {
    int i = _head - 1;
    if (i < 0) {
        i = MAX_PREDICTION_FRAMES - 1;
    }
    return _frames[i];
}

// A slot matches only if it has both a buffer and a nonzero size, so slots from failed saves are
// never returned.
int Sync::findSavedFrameIndex(int frame) const {
    for (int i = 0; i < MAX_PREDICTION_FRAMES; i++) {
        if (_frames[i].frame == frame && _frames[i].buf && _frames[i].cbuf) {
            return i;
        }
    }
    return -1;
}

// This is true when every queue still holds inputs from the given frame onward.
bool Sync::inputsKeptFrom(int frame) const {
    for (int i = 0; i < _config.num_players; i++) {
        if (frame < _input_queues[i].getOldestFrame()) {
            return false;
        }
    }
    return true;
}

void Sync::resetPrediction(int frameNumber) {
    for (int i = 0; i < _config.num_players; i++) {
        _input_queues[i].resetPrediction(frameNumber);
    }
}

bool Sync::getEvent(Event& e) {
    if (_event_queue.size()) {
        e = _event_queue.front();
        _event_queue.pop();
        return true;
    }
    return false;
}
