#include "engine/platform/linux/GxShellDirector.h"

#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"

namespace g2d {

namespace {

void directorMainLoop() { GxDirector::sharedDirector()->mainLoop(); }
void directorDrawScene() { GxDirector::sharedDirector()->drawScene(); }
void directorEnd() { GxDirector::sharedDirector()->end(); }
GxEGLViewProtocol* directorView() { return GxDirector::sharedDirector()->getOpenGLView(); }
GxKeyboardDispatcher* directorKeyboard() { return GxDirector::sharedDirector()->getKeyboardDispatcher(); }

}  // namespace

GxShellDirector::Calls GxShellDirector::defaults() {
    return {&directorMainLoop, &directorDrawScene, &directorEnd, &directorView, &directorKeyboard};
}

GxShellDirector::Calls GxShellDirector::s_calls = {&directorMainLoop, &directorDrawScene, &directorEnd,
                                                   &directorView, &directorKeyboard};

}  // namespace g2d
