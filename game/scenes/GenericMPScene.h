// The base of the scenes that answer the runner's exit and multiplayer set-up failure by going
// back to the main menu. Those events may arrive on the emulation thread: the scene records them
// and hands the return to the main thread; everything else runs on the main thread.
#pragma once

#include <atomic>
#include <memory>

#include "Emulator/runtime/EmulatorHandler.h"
#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

class GenericMPScene : public ZelGxLayer, public EmulatorHandler {
public:
    GenericMPScene();
    ~GenericMPScene() override;

    // Registers the scene as the runner's handler; the layer itself is left as it is.
    bool init() override;
    void onExit() override;

    const char* getHandlerName() override { return "GenericMPScene"; }
    void emuExit() override;
    void emuMPSetupFailed() override;
    void emuHighScore(int, int) override {}

    // Main thread: ends any link with a peer and opens the main menu.
    void returnToMainMenu();

protected:
    SceneHelper helper_;

private:
    // Shared with the queued return, which may outlive the scene.
    struct Handoff {
        bool alive = true;  // main thread only
        std::atomic<bool> pending{false};
    };
    void queueReturnToMainMenu();

    std::shared_ptr<Handoff> handoff_;
};
