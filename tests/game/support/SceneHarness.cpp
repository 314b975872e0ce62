/*
 * Drives the real director for scene tests, with no window loop of its own. SetUp installs a fixed
 * fake clock, do-nothing timer and GL view stubs, a fake board maker, recording menu audio and a
 * fresh director. Each step of frames or stall advances the clock, then runs mainLoop with drawing
 * scissored to one pixel. A later pixel read redraws the running scene unclipped once. Input is
 * injected as key events through the director's keyboard dispatcher and as single-finger touches
 * through the EGL view. TearDown writes the frame on failure, then undoes the setup, clearing
 * shared pointers before deleting their objects.
 */
#include "tests/game/support/SceneHarness.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <functional>

#include "Emulator/config/ScreenInfo.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxPoolManager.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/mxmath/src/GL/matrix.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/platform/GxPlatformFrameTimer.h"
#include "engine/platform/GxPlatformGLView.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "Emulator/runtime/Emulator.h"
#include "game/scenes/BoardFactory.h"
#include "platform/MainThreadQueue.h"
#include "tests/Emulator/runtime/FakeBoard.h"

namespace gametest {

namespace {

// The time the director reads. SetUp resets it to 1 s; only advance moves it.
g2d::GxTimeValue g_now = {1000000, 0};

int fakeClock(g2d::GxTimeValue* tp, void*) {
    if (tp) *tp = g_now;
    return 0;
}

// Adds through a 64-bit microsecond total so the microseconds carry into seconds. Example: {1,
// 990000} + 16666 gives 2006666 us, which becomes {2, 6666}.
void advance(int microseconds) {
    const int64_t us = int64_t(g_now.tv_sec) * 1000000 + g_now.tv_usec + microseconds;
    g_now.tv_sec = us / 1000000;
    g_now.tv_usec = us % 1000000;
}

// Frames come only from frames() and stall(), so the timer starts no loop of its own.
class QuietFrameTimer : public g2d::GxPlatformFrameTimer {
public:
    void startMainLoop() override {}
    void setAnimationInterval(double) override {}
    void end() override {}
};

class QuietGLView : public g2d::GxPlatformGLView {
public:
    void swapBuffers() override {}
    bool becomeFirstResponder() override { return true; }
    bool resignFirstResponder() override { return true; }
    void removeFromSuperview() override {}
    float getFrameZoomFactor() const override { return 1.0f; }
};

// Fake boards show a known picture and raise events on command (tests/Emulator/runtime).
EmulatorBase* fakeBoard(int gameTag) {
    // Each call replaces lastBoard without deleting the earlier board; TearDown deletes only the
    // one held there.
    SceneHarness::boardsMade++;
    SceneHarness::lastBoardTag = gameTag;
    SceneHarness::lastBoard = new FakeBoard();
    return SceneHarness::lastBoard;
}

// Depth first, in pre-order: a node is tested before its children, and children are searched in
// array order. The first match is returned.
g2d::GxNode* findNode(g2d::GxNode* node, const std::function<bool(g2d::GxNode*)>& match) {
    if (!node) return nullptr;
    if (match(node)) return node;
    if (g2d::GxArray* children = node->getChildren())
        for (uint32_t i = 0; i < children->count(); i++)
            if (g2d::GxNode* found = findNode(static_cast<g2d::GxNode*>(children->objectAtIndex(i)), match))
                return found;
    return nullptr;
}

}  // namespace

EmulatorBase* SceneHarness::lastBoard = nullptr;
int SceneHarness::boardsMade = 0;
int SceneHarness::lastBoardTag = -1;

// Each call is appended as text. Volumes pass through std::to_string, so 0.5 is recorded as
// "0.500000".
void RecordingAudio::playEffect(const char* f, bool loop) {
    calls.push_back("effect " + std::string(f) + (loop ? " loop" : ""));
}
void RecordingAudio::setEffectsVolume(float v) { calls.push_back("effects volume " + std::to_string(v)); }
void RecordingAudio::playBackgroundMusic(const char* f, bool loop) {
    calls.push_back("play " + std::string(f) + (loop ? " loop" : ""));
}
void RecordingAudio::stopBackgroundMusic(bool) { calls.push_back("stop"); }
void RecordingAudio::pauseBackgroundMusic() { calls.push_back("pause"); }
void RecordingAudio::resumeBackgroundMusic() { calls.push_back("resume"); }
void RecordingAudio::setBackgroundMusicVolume(float v) { calls.push_back("music volume " + std::to_string(v)); }

vytest::OffscreenGL& SceneHarness::gl() {
    // Made on the first call and never deleted, so every test in the process shares one offscreen
    // context.
    static vytest::OffscreenGL* context = new vytest::OffscreenGL(kWidth, kHeight);
    return *context;
}

g2d::GxScene* sceneMarkedWith(int tag) {
    g2d::GxScene* scene = g2d::GxScene::create();
    g2d::GxNode* marker = g2d::GxNode::create();
    marker->setTag(tag);
    scene->addChild(marker);
    return scene;
}

void SceneHarness::SetUp() {
    // A failed ASSERT returns from SetUp, so nothing below it is set up in that case.
    ASSERT_TRUE(gl().ok()) << gl().error();
    resources_ = std::make_unique<ResourceFolder>(VY_BINARY_DIR "/test-resources");
    ScreenInfo::getInstance()->setLandscapeSize(kWidth, kHeight);
    setBoardMaker(fakeBoard);
    boardsMade = 0;
    lastBoard = nullptr;
    lastBoardTag = -1;
    setMenuAudio(&audio);
    // Reset before the director's clock hook is set, so every test starts at 1 s.
    g_now = {1000000, 0};
    g2d::GxDirector::setClock(fakeClock);
    timer_ = new QuietFrameTimer();
    glView_ = new QuietGLView();
    // The timer and view are stored as void*; these casts and the ones in TearDown must name the
    // same concrete types.
    g2d::GxPlatformFrameTimer::setShared(static_cast<QuietFrameTimer*>(timer_));
    g2d::GxPlatformGLView::setShared(static_cast<QuietGLView*>(glView_));
    g2d::glStateInvalidate();
    // Each test starts from a new director.
    g2d::GxDirector::sharedDirector()->release();
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    // The program's own adapter, which the launch hook hands to the director again.
    view_ = g2d::GxEGLView::sharedOpenGLView();
    view_->setFrameSize(kWidth, kHeight);
    director->setOpenGLView(view_);
    view_->setDesignResolutionSize(kWidth, kHeight, g2d::kResolutionLargerScale);
}

void SceneHarness::TearDown() {
    // The frame is written first, while the director, scene and GL caches still exist.
    if (HasFailure()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // ctest runs each test in its own binary folder.
        const std::string path = std::string(info->test_suite_name()) + "." + info->name() + ".png";
        writeFrame(path);
        std::printf("frame written to %s\n", path.c_str());
    }
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    // The running scene gets onExit before the director is released.
    if (g2d::GxScene* scene = director->getRunningScene()) scene->onExit();
    delete director->getOpenGLView();
    director->release();
    g2d::GxPoolManager::sharedPoolManager()->pop();
    g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
    g2d::GxTextureCache::purgeSharedTextureCache();
    g2d::GxShaderCache::purgeSharedShaderCache();
    g2d::glStateInvalidate();
    // The shared pointers are cleared before the objects they point at are deleted.
    g2d::GxPlatformFrameTimer::setShared(nullptr);
    g2d::GxPlatformGLView::setShared(nullptr);
    delete static_cast<QuietFrameTimer*>(timer_);
    delete static_cast<QuietGLView*>(glView_);
    g2d::GxDirector::setClock(nullptr);
    setMenuAudio(nullptr);
    setBoardMaker(nullptr);
    // A board the runner still points at is let go before it is deleted.
    if (lastBoard) Emulator::Boot(nullptr, "");
    delete lastBoard;
    lastBoard = nullptr;
    // Dropped last: the resource folder's destructor unsets the resource variable and empties the
    // search paths.
    resources_.reset();
}

void SceneHarness::run(g2d::GxScene* scene) {
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    // runWithScene is only for a director with no scene yet; after that, scenes are replaced.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

void SceneHarness::frames(int n) {
    for (int i = 0; i < n; i++) {
        // 1000000 / 60 is 16666 in integer division, so 60 frames advance 999960 us, 40 us short
        // of one second.
        advance(1000000 / 60);
        // As the window does each tick: work handed over from other threads runs first.
        vy::drainMainThreadQueue();
        clippedLoop();
    }
}

void SceneHarness::stall(double seconds) {
    // Rounded to the nearest microsecond, e.g. 0.5 s gives 500000. The product must fit in an int,
    // so seconds stays below about 2147.
    advance(int(seconds * 1e6 + 0.5));
    clippedLoop();
}

void SceneHarness::clippedLoop() {
    glEnable(GL_SCISSOR_TEST);
    // Everything is still visited and drawn, but at most one pixel is filled.
    glScissor(0, 0, 1, 1);
    g2d::GxDirector::sharedDirector()->mainLoop();
    glDisable(GL_SCISSOR_TEST);
    // Marks the pixels as stale so the next read redraws them.
    lastFrameClipped_ = true;
}

void SceneHarness::drawUnclipped() const {
    // Redraws at most once per stepped frame; repeated reads reuse that drawing. The flag is
    // mutable so const readers can clear it.
    if (!lastFrameClipped_) return;
    lastFrameClipped_ = false;
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mxGLPushMatrix();
    // Draws the scene as it stands without stepping the director or the clock.
    if (g2d::GxScene* scene = director->getRunningScene()) scene->visit();
    mxGLPopMatrix();
    // Readback follows, so the drawing must be finished first.
    glFinish();
}

std::array<uint8_t, 4> SceneHarness::pixel(int x, int y) const {
    drawUnclipped();
    return gl().pixel(x, y);
}

std::vector<uint8_t> SceneHarness::framePixels() const {
    drawUnclipped();
    return gl().readPixels();
}

void SceneHarness::press(int keyCode) {
    g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->dispatchKeyboardEvent(unsigned(keyCode), true);
}

void SceneHarness::release(int keyCode) {
    g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->dispatchKeyboardEvent(unsigned(keyCode), false);
}

void SceneHarness::clickAt(float x, float y) {
    touchDown(x, y);
    touchUp(x, y);
}

void SceneHarness::touchDown(float x, float y) {
    // The view adapter takes window coordinates, y from the top.
    int ids[1] = {1};
    // Every touch uses id 1, so only one finger is ever modelled.
    float xs[1] = {x * view_->getScaleX()};
    // GL y runs from the bottom and the window's from the top. Example: y = 100 becomes 700 before
    // scaling.
    float ys[1] = {(kHeight - y) * view_->getScaleY()};
    view_->handleTouchesBegin(1, ids, xs, ys);
}

void SceneHarness::touchUp(float x, float y) {
    int ids[1] = {1};
    float xs[1] = {x * view_->getScaleX()};
    float ys[1] = {(kHeight - y) * view_->getScaleY()};
    view_->handleTouchesEnd(1, ids, xs, ys);
}

void SceneHarness::drag(const std::vector<std::array<float, 2>>& points) {
    // With an empty list there is no touch. With a single point, the touch begins and ends at that
    // point.
    if (points.empty()) return;
    int ids[1] = {1};
    auto at = [&](size_t i, float* x, float* y) {
        *x = points[i][0] * view_->getScaleX();
        *y = (kHeight - points[i][1]) * view_->getScaleY();
    };
    float xs[1], ys[1];
    at(0, xs, ys);
    view_->handleTouchesBegin(1, ids, xs, ys);
    for (size_t i = 1; i < points.size(); i++) {
        at(i, xs, ys);
        view_->handleTouchesMove(1, ids, xs, ys);
    }
    // xs and ys still hold the last point, so the touch ends there.
    view_->handleTouchesEnd(1, ids, xs, ys);
}

void SceneHarness::click(g2d::GxNode* node) {
    // A failed ASSERT returns from this function, so a null node is never clicked.
    ASSERT_NE(node, nullptr);
    const std::array<float, 2> centre = worldCentre(node);
    clickAt(centre[0], centre[1]);
}

std::array<float, 2> SceneHarness::worldCentre(g2d::GxNode* node) {
    const g2d::GxSize size = node->getContentSize();
    // The centre of the content size, converted through the node's parents into world coordinates.
    const g2d::GxPoint centre = node->convertToWorldSpace(g2d::GxPoint(size.width / 2, size.height / 2));
    return {centre.x, centre.y};
}

g2d::GxScene* SceneHarness::runningScene() { return g2d::GxDirector::sharedDirector()->getRunningScene(); }

g2d::GxNode* SceneHarness::findByTag(int tag) {
    return findNode(runningScene(), [tag](g2d::GxNode* n) { return n->getTag() == tag; });
}

g2d::GxNode* SceneHarness::findByText(const std::string& text) {
    return findNode(runningScene(), [&text](g2d::GxNode* n) {
        // Nodes that are not labels never match.
        auto* label = dynamic_cast<g2d::GxLabelProtocol*>(n);
        return label && text == label->getString();
    });
}

void SceneHarness::writeFrame(const std::string& path) const {
    // Without a GL context, no file is written.
    if (!gl().ok()) return;
    drawUnclipped();
    std::vector<uint8_t> rows = gl().readPixels();
    // GL rows run from the bottom up; a PNG's from the top down.
    std::vector<uint8_t> flipped(rows.size());
    // 1280 pixels x 4 bytes gives 5120 bytes per row. PNG row y comes from GL row 799 - y.
    const size_t stride = size_t(kWidth) * 4;
    for (int y = 0; y < kHeight; y++)
        std::copy_n(&rows[size_t(kHeight - 1 - y) * stride], stride, &flipped[size_t(y) * stride]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, flipped.data(), int(stride), nullptr);
}

void RunnerSceneHarness::SetUp() {
    SceneHarness::SetUp();
    // Stops if the base SetUp returned early on a failed assert.
    if (HasFatalFailure()) return;
    // The runner sets its own screen size when it is first made.
    Emulator::getInstance();
    // Set again because making the runner overwrites the size that the base SetUp set.
    ScreenInfo::getInstance()->setLandscapeSize(kWidth, kHeight);
}

}  // namespace gametest
