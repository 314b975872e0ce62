// An offscreen GL context for tests that draw: EGL on Mesa's surfaceless platform, a pbuffer as
// the default framebuffer, compatibility profile (client-side arrays, GLSL without a version
// line). Current on the creating thread from construction to destruction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vytest {

class OffscreenGL {
public:
    explicit OffscreenGL(int width = 640, int height = 480);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // False when no context could be made; error() says why.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // RGBA of one pixel; y counts from the bottom row, as GL does.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    // The whole surface, RGBA rows from the bottom up.
    std::vector<uint8_t> readPixels() const;

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int width_;
    int height_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace vytest
