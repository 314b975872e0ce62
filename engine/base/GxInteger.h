// Boxed integer; integer dictionary keys are reported as these. Not copyable; equality is identity.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxInteger : public GxObject {
public:
    explicit GxInteger(int value) : m_nValue(value) {}
    int getValue() const { return m_nValue; }
    static GxInteger* create(int value);

private:
    int m_nValue;
};

}  // namespace g2d
