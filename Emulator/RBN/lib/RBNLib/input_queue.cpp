#include "Emulator/RBN/lib/RBNLib/input_queue.h"

#include <algorithm>
#include <cstring>

#include "Emulator/RBN/lib/RBNLib/types.h"

InputQueue::InputQueue(int input_size) {
    init(-1, input_size);
}

void InputQueue::init(int id, int input_size) {
    _id = id;
    _head = 0;
    _tail = 0;
    _length = 0;
    _frame_delay = 0;
    _first_frame = true;
    _last_user_added_frame = GameInput::NullFrame;
    _first_incorrect_frame = GameInput::NullFrame;
    _last_frame_requested = GameInput::NullFrame;
    _last_added_frame = GameInput::NullFrame;

    _prediction.init(GameInput::NullFrame, nullptr, input_size);

    // Filler frames copy the slot before the head, which must already hold a cleared input
    // of the right size before anything is stored.
    for (int i = 0; i < INPUT_QUEUE_LENGTH; i++) {
        std::memset(&_inputs[i], 0, sizeof(_inputs[i]));
        _inputs[i].size = input_size;
    }
}

void InputQueue::discardConfirmedFrames(int frame) {
    RBN_ASSERT(frame >= 0);

    frame = std::min(frame, _last_frame_requested);
    if (frame < 2) {
        return;
    }
    // Keep the inputs from the latest state-saving frame (a multiple of 3) on, so a rollback
    // to that state still finds them.
    frame = 3 * ((frame + 1) / 3) - 1;
    log("discarding confirmed frames up to %d (last_added:%d length:%d [head:%d tail:%d]).\n",
        frame, _last_added_frame, _length, _head, _tail);
    if (frame >= _last_added_frame) {
        _tail = _head;
        _length = 0;
    } else {
        int offset = frame - _inputs[_tail].frame + 1;
        // A bound below what was already discarded (after a rollback lowered the last
        // requested frame) discards nothing rather than moving the tail backwards.
        if (offset > 0 && offset <= _length) {
            _tail = (_tail + offset) % INPUT_QUEUE_LENGTH;
            _length -= offset;
        }
    }
    RBN_ASSERT(_length >= 0);
}

void InputQueue::resetPrediction(int frame) {
    RBN_ASSERT(_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame);
    log("resetting all prediction errors back to frame %d.\n", frame);
    _prediction.frame = GameInput::NullFrame;
    _first_incorrect_frame = GameInput::NullFrame;
    _last_frame_requested = GameInput::NullFrame;
}

bool InputQueue::getInput(int requested_frame, GameInput* input) {
    log("requesting input frame %d.\n", requested_frame);

    // Nobody asks for inputs once a wrong prediction is known, until the rollback resets it.
    RBN_ASSERT(_first_incorrect_frame == GameInput::NullFrame);

    _last_frame_requested = requested_frame;

    RBN_ASSERT(requested_frame >= _inputs[_tail].frame);

    if (_prediction.frame == GameInput::NullFrame) {
        int offset = requested_frame - _inputs[_tail].frame;
        if (offset < _length) {
            offset = (offset + _tail) % INPUT_QUEUE_LENGTH;
            RBN_ASSERT(_inputs[offset].frame == requested_frame);
            *input = _inputs[offset];
            log("returning confirmed frame number %d.\n", input->frame);
            return true;
        }

        if (requested_frame == 0) {
            log("basing new prediction frame from nothing, you're client wants frame 0.\n");
            _prediction.erase();
        } else if (_last_added_frame == GameInput::NullFrame) {
            log("basing new prediction frame from nothing, since we have no frames yet.\n");
            _prediction.erase();
        } else {
            log("basing new prediction frame from previously added frame (queue entry:%d, frame:%d).\n",
                PREVIOUS_FRAME(_head), _inputs[PREVIOUS_FRAME(_head)].frame);
            _prediction = _inputs[PREVIOUS_FRAME(_head)];
        }
        _prediction.frame++;
    }

    RBN_ASSERT(_prediction.frame >= 0);

    *input = _prediction;
    input->frame = requested_frame;
    log("returning prediction frame number %d (%d).\n", input->frame, _prediction.frame);
    return false;
}

int InputQueue::addInput(GameInput& input) {
    log("adding input frame number %d to queue.\n", input.frame);

    // Inputs are handed over in order, one per frame.
    RBN_ASSERT(_last_user_added_frame == GameInput::NullFrame || input.frame == _last_user_added_frame + 1);
    _last_user_added_frame = input.frame;

    int new_frame = advanceQueueHead(input.frame);
    if (new_frame != GameInput::NullFrame) {
        addDelayedInputToQueue(input, new_frame);
    }
    input.frame = new_frame;
    return new_frame;
}

void InputQueue::addDelayedInputToQueue(const GameInput& input, int frame_number) {
    log("adding delayed input frame number %d to queue.\n", frame_number);

    RBN_ASSERT(input.size == _prediction.size);
    RBN_ASSERT(_last_added_frame == GameInput::NullFrame || frame_number == _last_added_frame + 1);
    RBN_ASSERT(frame_number == 0 || _inputs[PREVIOUS_FRAME(_head)].frame == frame_number - 1);

    _inputs[_head] = input;
    _inputs[_head].frame = frame_number;
    _head = (_head + 1) % INPUT_QUEUE_LENGTH;
    _length++;
    _first_frame = false;

    _last_added_frame = frame_number;

    if (_prediction.frame != GameInput::NullFrame) {
        RBN_ASSERT(frame_number == _prediction.frame);

        // The first input that differs from its prediction marks where the rollback starts.
        if (_first_incorrect_frame == GameInput::NullFrame && !_prediction.equal(input, true)) {
            log("frame %d does not match prediction.  marking error.\n", frame_number);
            _first_incorrect_frame = frame_number;
        }

        if (_prediction.frame == _last_frame_requested && _first_incorrect_frame == GameInput::NullFrame) {
            log("prediction is correct!  dumping out of prediction mode.\n");
            _prediction.frame = GameInput::NullFrame;
        } else {
            _prediction.frame++;
        }
    }
    RBN_ASSERT(_length <= INPUT_QUEUE_LENGTH);
}

int InputQueue::advanceQueueHead(int frame) {
    log("advancing queue head to frame %d.\n", frame);

    int expected_frame = _first_frame ? 0 : _inputs[PREVIOUS_FRAME(_head)].frame + 1;

    frame += _frame_delay;

    if (expected_frame > frame) {
        // The delay went down: this input would land on a frame already stored.
        log("Dropping input frame %d (expected next frame to be %d).\n", frame, expected_frame);
        return GameInput::NullFrame;
    }

    while (expected_frame < frame) {
        // The delay went up: repeat the last input for the frames in between.
        log("Adding padding frame %d to account for change in frame delay.\n", expected_frame);
        GameInput last_frame = _inputs[PREVIOUS_FRAME(_head)];
        addDelayedInputToQueue(last_frame, expected_frame);
        expected_frame++;
    }

    RBN_ASSERT(frame == 0 || frame == _inputs[PREVIOUS_FRAME(_head)].frame + 1);
    return frame;
}

bool InputQueue::accepts(const GameInput& input) const {
    if (input.size != _prediction.size) return false;
    if (_last_user_added_frame != GameInput::NullFrame && input.frame != _last_user_added_frame + 1) {
        return false;
    }
    if (_last_user_added_frame == GameInput::NullFrame && input.frame < 0) return false;
    int expected_frame = _first_frame ? 0 : _inputs[PREVIOUS_FRAME(_head)].frame + 1;
    long frame = static_cast<long>(input.frame) + _frame_delay;
    if (expected_frame > frame) return true;   // dropped harmlessly
    long needed = frame - expected_frame + 1;
    return _length + needed <= INPUT_QUEUE_LENGTH;
}

void InputQueue::log(const char* fmt, ...) {
    // Diagnostics are prefixed with the queue id and go to the library log, which keeps
    // nothing; formatting them would only cost time.
    (void)fmt;
}
