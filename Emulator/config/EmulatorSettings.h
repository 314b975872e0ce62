// Settings of the emulation that the runner fixes once, at its construction.
#pragma once

class ScreenInfo;

class EmulatorSettings {
public:
    static EmulatorSettings* getInstance();

    // Takes the sample rate from the device kind; later calls change nothing.
    void init(ScreenInfo* screenInfo);

    ScreenInfo* getScreenInfo() const { return screenInfo_; }
    int getSampleRate() const { return sampleRate_; }
    // Frames of input delay handed to the rollback layer.
    int getNetplayFrameDelay() const { return netplayFrameDelay_; }
    // When set the frame step renders every other frame.
    bool getFrameSkip() const { return frameSkip_; }

private:
    ScreenInfo* screenInfo_ = nullptr;
    int sampleRate_ = 44100;
    int netplayFrameDelay_ = 3;
    bool frameSkip_ = false;
    bool initialised_ = false;
};
