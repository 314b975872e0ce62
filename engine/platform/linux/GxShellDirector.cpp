#include "engine/platform/linux/GxShellDirector.h"

#include <utility>

#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"

namespace g2d {

namespace {

// The director's drawScene and end are reached only when the director offers them: until then a
// reshape draws nothing and a closing window ends no director (the shell still exits).
template <class D>
auto drawSceneOf(D* d, int) -> decltype(d->drawScene(), void()) { d->drawScene(); }
template <class D>
void drawSceneOf(D*, long) {}
template <class D>
auto endOf(D* d, int) -> decltype(d->end(), void()) { d->end(); }
template <class D>
void endOf(D*, long) {}

void directorMainLoop() { GxDirector::sharedDirector()->mainLoop(); }
void directorDrawScene() { drawSceneOf(GxDirector::sharedDirector(), 0); }
void directorEnd() { endOf(GxDirector::sharedDirector(), 0); }
GxEGLViewProtocol* directorView() { return GxDirector::sharedDirector()->getOpenGLView(); }
GxKeyboardDispatcher* directorKeyboard() { return GxDirector::sharedDirector()->getKeyboardDispatcher(); }

}  // namespace

GxShellDirector::Calls GxShellDirector::defaults() {
    return {&directorMainLoop, &directorDrawScene, &directorEnd, &directorView, &directorKeyboard};
}

GxShellDirector::Calls GxShellDirector::s_calls = {&directorMainLoop, &directorDrawScene, &directorEnd,
                                                   &directorView, &directorKeyboard};

}  // namespace g2d
