// Run-time class identifier interface: one operation, the class's 32-bit identifier.
#pragma once

#include <cstdint>

namespace g2d {

class TypeInfo {
public:
    virtual uint32_t getClassTypeInfo() = 0;
};

}  // namespace g2d
