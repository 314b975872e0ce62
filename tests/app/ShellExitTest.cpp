#include <gtest/gtest.h>

#include <cstdio>

#include "app/ZelmekApp.h"
#include "game/services/DisplayManager.h"
#include "tests/game/support/FakeDisplayService.h"

namespace {

// A display that was turned when the program started and that names every rotation request.
class TurnedDisplay : public vytest::FakeDisplayService {
public:
    TurnedDisplay() { rotationDegrees = 90; }
    int requestRotation(uint32_t display, uint32_t word) override {
        std::fprintf(stderr, "rotation request 0x%x\n", unsigned(word));
        return FakeDisplayService::requestRotation(display, word);
    }
};

TEST(ShellExitTest, EveryExitTurnsTheDisplayBackToItsStartRotation) {
    // The stop operation and a fatal exit both end through terminate, before static destruction.
    const struct {
        const char* name;
        int status;
        void (*exit)();
    } exits[] = {{"stop", 0, [] { ZelmekApp::StopApplication(); }},
                 {"fatal", 255, [] { ZelmekApp::terminate(255); }}};
    for (const auto& e : exits) {
        EXPECT_EXIT(
            {
                static TurnedDisplay display;
                static vytest::RecordingViewAdapter view;
                DisplayManager::setPlatform(&display, &view);
                DisplayManager::getInstance()->setSettleSeconds(0);
                DisplayManager::getInstance()->setTateMode(0);  // the player turned it upright
                std::fprintf(stderr, "turned\n");
                e.exit();
            },
            ::testing::ExitedWithCode(e.status), "turned\nrotation request 0x300400\n")
            << e.name;
    }
}

}  // namespace
