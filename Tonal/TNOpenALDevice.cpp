/*
 * Reference-counts one shared OpenAL device under a mutex. The first acquire opens the default
 * device and later acquires only count. Each release lowers the count, and the device is closed
 * when the count reaches 0. The optional entry points are looked up by name once per process and
 * kept in function-local statics.
 */
#include "Tonal/TNOpenALDevice.h"

#include <mutex>

#include "Tonal/TNSoundLibraries.h"

namespace Tonal {

namespace {

std::mutex g_deviceMutex;
ALCdevice* g_device = nullptr;
int g_users = 0;

}  // namespace

ALCdevice* TNOpenALDevice::acquire() {
    std::lock_guard<std::mutex> lock(g_deviceMutex);
    if (!g_device) {
        TNQuietSoundLibraries();
        g_device = alcOpenDevice(nullptr);
        if (!g_device) {
            TNReportNoSoundDevice(nullptr);
            return nullptr;
        }
    }
    // Counted only after a successful open, so a failed acquire needs no release.
    ++g_users;
    return g_device;
}

void TNOpenALDevice::release(ALCdevice* device) {
    std::lock_guard<std::mutex> lock(g_deviceMutex);
    // A null device, a device other than the shared one, or a release after the count reached 0 is
    // ignored.
    if (!device || device != g_device || g_users == 0) return;
    if (--g_users == 0) {
        alcCloseDevice(g_device);
        g_device = nullptr;
    }
}

void TNSetMixerOutputRate(double rate) {
    using Fn = ALvoid (*)(const ALdouble);
    // Looked up once, on first call. When the name is absent the pointer stays null and every call
    // does nothing.
    static Fn fn = reinterpret_cast<Fn>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    if (fn) fn(rate);
}

int TNBufferDataStatic(ALint bid, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) {
    using Fn = ALvoid (*)(const ALint, ALenum, const ALvoid*, ALsizei, ALsizei);
    static Fn fn = reinterpret_cast<Fn>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    if (!fn) return 0;
    fn(bid, format, data, size, freq);
    return 0;
}

}  // namespace Tonal
