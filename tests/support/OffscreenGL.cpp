/*
 * Makes a GL context current on an offscreen pbuffer through EGL and reads drawn pixels back. The
 * constructor runs display, initialize, API binding, config, surface, context and make-current in
 * that order, stopping at the first failure with error_ set and ok_ left false. Each handle is
 * stored as soon as it exists, so the destructor frees whatever was made before a failure. Both
 * readers return zeros or an empty buffer unless ok_ is true.
 */
#include "tests/support/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

namespace vytest {

namespace {

// Asks for Mesa's surfaceless platform through the extension entry point when the loader offers
// it. Otherwise, or when that yields no display, it falls back to the default display.
EGLDisplay openSurfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
    // EGL_PLATFORM=surfaceless in the environment selects the same platform.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

OffscreenGL::OffscreenGL(int width, int height) : width_(width), height_(height) {
    EGLDisplay display = openSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        error_ = "no EGL display";
        return;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error_ = "eglInitialize failed";
        return;
    }
    // Stored only after initialize succeeds, so the destructor terminates only displays that were
    // initialized.
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "no desktop GL API";
        return;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        error_ = "no pbuffer config";
        return;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        error_ = "no pbuffer";
        return;
    }
    surface_ = surface;
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error_ = "no compatibility context";
        return;
    }
    context_ = context;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        error_ = "eglMakeCurrent failed";
        return;
    }
    // The viewport spans the whole pbuffer, so drawing maps onto width by height pixels.
    glViewport(0, 0, width, height);
    ok_ = true;
}

// Releases the current context before destroying it and the surface, then terminates the display
// and frees this thread's EGL state.
OffscreenGL::~OffscreenGL() {
    if (!display_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    eglTerminate(display_);
    eglReleaseThread();
}

std::array<uint8_t, 4> OffscreenGL::pixel(int x, int y) const {
    std::array<uint8_t, 4> rgba = {0, 0, 0, 0};
    if (!ok_ || x < 0 || y < 0 || x >= width_ || y >= height_) return rgba;
    // Waits for queued drawing to complete so the read sees it.
    glFinish();
    // Byte alignment keeps the destination tightly packed with no row padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<uint8_t> OffscreenGL::readPixels() const {
    std::vector<uint8_t> pixels;
    if (!ok_) return pixels;
    // Widened before multiplying. For example, 640 by 480 gives 1,228,800 bytes at four per pixel.
    pixels.resize((size_t)width_ * height_ * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace vytest
