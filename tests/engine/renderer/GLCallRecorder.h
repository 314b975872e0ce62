// Records every GL call that reaches the engine's GL function table, as text such as
// "useProgram 3" or "uniform1f 2 0.5", and forwards it to GL when a context exists.
#pragma once

#include <string>
#include <vector>

#include "engine/renderer/GxGLFunctions.h"

namespace gltest {

class GLCallRecorder {
public:
    // forward: pass each call on to the real GL (needs a current context).
    explicit GLCallRecorder(bool forward);
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    const std::vector<std::string>& calls() const;
    // The recorded calls whose text starts with the prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clear();
};

}  // namespace gltest
