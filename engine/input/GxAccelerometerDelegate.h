// Accelerometer input. The director's accelerometer is a placeholder on this platform, so
// didAccelerate is never called and nothing builds a GxAcceleration.
#pragma once

namespace g2d {

struct GxAcceleration;

class GxAccelerometerDelegate {
public:
    virtual ~GxAccelerometerDelegate() {}
    virtual void didAccelerate(GxAcceleration* acceleration) {}
};

}  // namespace g2d
