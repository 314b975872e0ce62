// Run-time class identifier interface: one operation, the class's 32-bit identifier.
#pragma once

#include <cctype>
#include <cstdint>

namespace g2d {

class TypeInfo {
public:
    virtual uint32_t getClassTypeInfo() = 0;
};

// The identifier of a type name: from 0, for each byte multiply by 16777619 (modulo 2^32) and
// then XOR the byte's upper-case form. Classes fold their typeid name once.
inline uint32_t gxTypeNameHash(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = (h * 16777619u) ^ (uint32_t(std::toupper((unsigned char)*p)) & 0xFF);
    return h;
}

}  // namespace g2d
