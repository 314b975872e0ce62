// Per-player queue of confirmed inputs with the prediction of inputs not yet received.
#pragma once

#include "Emulator/RBN/lib/RBNLib/game_input.h"

#define INPUT_QUEUE_LENGTH 384
#define PREVIOUS_FRAME(offset) (((offset) == 0) ? (INPUT_QUEUE_LENGTH - 1) : ((offset) - 1))

class InputQueue {
public:
    InputQueue(int input_size = 1);

    void init(int id, int input_size);
    int getLastConfirmedFrame() const { return _last_added_frame; }
    int getFirstIncorrectFrame() const { return _first_incorrect_frame; }
    int getLength() const { return _length; }
    int getOldestFrame() const { return _inputs[_tail].frame; }

    void setFrameDelay(int delay) { _frame_delay = delay; }
    void resetPrediction(int frame);
    void discardConfirmedFrames(int frame);
    bool getInput(int frame, GameInput* input);
    // Stores the input after the frame delay; input.frame becomes the stored frame, or -1
    // when the input was dropped. Returns that frame.
    int addInput(GameInput& input);

    // Whether addInput would keep the queue's invariants for this input (its size, the next
    // frame in order, room for it and any filler frames). Inputs from a peer are checked
    // with it before they are added.
    bool accepts(const GameInput& input) const;

protected:
    int advanceQueueHead(int frame);
    void addDelayedInputToQueue(const GameInput& input, int i);
    void log(const char* fmt, ...);

    int _id;
    int _head;
    int _tail;
    int _length;
    bool _first_frame;

    int _last_user_added_frame;
    int _last_added_frame;
    int _first_incorrect_frame;
    int _last_frame_requested;

    int _frame_delay;

    GameInput _inputs[INPUT_QUEUE_LENGTH];
    GameInput _prediction;
};
