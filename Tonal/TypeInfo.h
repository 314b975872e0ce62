// The audio library's run-time class identifier interface, the twin of the engine's.
#pragma once

#include <cstdint>

namespace Tonal {

class TypeInfo {
public:
    virtual uint32_t getClassTypeInfo() = 0;
};

}  // namespace Tonal
