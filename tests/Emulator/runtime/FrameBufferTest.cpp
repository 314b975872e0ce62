// The double-buffered screen image.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Emulator/runtime/FrameBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

void publishFrame(FrameBuffer<unsigned short>& fb, unsigned short value) {
    unsigned short* px = fb.lockWriteBuffer();
    for (int i = 0; i < fb.getWidth() * fb.getHeight(); ++i) px[i] = value;
    fb.unlockWriteBuffer();
    fb.publish();
}

TEST(FrameBufferTest, TwoPublishesWithoutAReadShowOnlyTheSecond) {
    FrameBuffer<unsigned short> fb(1);
    fb.init(4, 3);
    publishFrame(fb, 0x1111);
    publishFrame(fb, 0x2222);
    unsigned short* px = fb.lockReadBuffer();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], 0x2222);
    fb.unlockReadBuffer();
    // The writer goes on with the buffer the reader does not hold.
    EXPECT_NE(fb.getWriteIndex(), fb.getReadIndex());
}

TEST(FrameBufferTest, UnlockReleasesTheBufferTheLockTookEvenAfterAPublish) {
    FrameBuffer<unsigned short> fb(1);
    fb.init(2, 2);
    publishFrame(fb, 1);
    unsigned short* held = fb.lockReadBuffer();
    int heldIndex = fb.getLockedIndex();
    // The writer fills the other buffer meanwhile without waiting.
    std::thread writer([&] { publishFrame(fb, 2); });
    writer.join();
    EXPECT_EQ(held[0], 1);
    fb.unlockReadBuffer();
    // The buffer the reader held is free again: the writer can take it now.
    std::atomic<bool> done{false};
    std::thread writer2([&] {
        publishFrame(fb, 3);
        done = true;
    });
    writer2.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(fb.getReadIndex(), heldIndex);
}

TEST(FrameBufferTest, LifecycleLinesAndSizes) {
    FrameBuffer<unsigned short> fb(2);
    std::string out;
    {
        vytest::StdoutCapture cap;
        fb.reset();
        fb.init(320, 240);
        publishFrame(fb, 5);
        fb.reset();
        fb.close();
        fb.close();
        fb.init(224, 256);
        out = cap.take();
    }
    EXPECT_EQ(out,
              "FrameBuffer not initialized !\nFrameBuffer::init(320,240)\nFrameBuffer::reset\n"
              "FrameBuffer::close\nFrameBuffer::close\nFrameBuffer::init(224,256)\n");
    EXPECT_EQ(fb.getWidth(), 224);
    EXPECT_EQ(fb.getHeight(), 256);
    EXPECT_EQ(fb.getReadIndex(), 0);
    EXPECT_EQ(fb.getWriteIndex(), 0);
    // Scale 2: four bytes per pixel, so the whole buffer takes two shorts per pixel.
    unsigned short* px = fb.lockWriteBuffer();
    px[224 * 256 * 2 - 1] = 7;
    fb.unlockWriteBuffer();
}

TEST(FrameBufferTest, AClosedBufferLocksToNull) {
    FrameBuffer<unsigned short> fb(1);
    fb.init(2, 2);
    fb.close();
    EXPECT_EQ(fb.lockReadBuffer(), nullptr);
    fb.unlockReadBuffer();
    EXPECT_FALSE(fb.isInitialised());
}

}  // namespace
