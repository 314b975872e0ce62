// The text interface shared by the three label classes; menu items set and read a label's text
// through it.
#pragma once

namespace g2d {

class GxLabelProtocol {
public:
    virtual void setString(const char* label) = 0;
    virtual const char* getString() = 0;

protected:
    // Labels are never destroyed through this interface.
    ~GxLabelProtocol() = default;
};

}  // namespace g2d
