// What the scenes that only host the board's own phases (its intro, its how-to-play
// demonstration) share: a plain layer that is the runner's event handler, registers itself and
// shows the game layer at its first frame, applies the stored video settings before the phase
// starts, hands events raised on the emulation thread to the main thread, and leaves for the next
// scene. Main thread only, except the hand-off.
#pragma once

#include <memory>

#include "Emulator/runtime/EmulatorHandler.h"
#include "engine/scene/GxLayer.h"
#include "game/services/SceneHelper.h"

namespace g2d {
class GxScene;
}

class GameHostLayer : public g2d::GxLayer, public EmulatorHandler {
public:
    ~GameHostLayer() override;
    bool init() override;
    void onExit() override;

protected:
    // A one-shot selector for the next scheduler update; from another thread through the
    // main-thread queue, dropped when the layer has gone meanwhile.
    void runNextFrame(g2d::ScheduleSelector selector);
    // Registers the layer as the handler, resets the runner and puts the game layer on screen.
    void hostGame(bool singlePlayer);
    // Filtering (on only for the stored "filteringState" 2), scanlines and aspect, in that order.
    static void applyVideoSettings();
    // Replaces the running scene with next, or with the main menu when next is null.
    void switchTo(g2d::GxScene* next);

    SceneHelper helper_;

private:
    struct Token {
        GameHostLayer* layer = nullptr;
    };
    std::shared_ptr<Token> token_;
};
