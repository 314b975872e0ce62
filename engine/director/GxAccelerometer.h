// The accelerometer the director owns: this platform has none, so both operations do nothing.
// Not reference counted; the director deletes it.
#pragma once

namespace g2d {

class GxAccelerometerDelegate;

class GxAccelerometer {
public:
    void setDelegate(GxAccelerometerDelegate* delegate) {}
    void setAccelerometerInterval(double interval) {}
};

}  // namespace g2d
