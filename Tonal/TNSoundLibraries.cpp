#include "Tonal/TNSoundLibraries.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <mutex>

#include "log/Log.h"

namespace Tonal {

namespace {

extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Before main: OpenAL Soft reads its log level at its first call, which may come from a static
// object of the game.
const bool g_quietAtLoad = (TNQuietSoundLibraries(), true);

}  // namespace

void TNQuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (vy::log::debugEnabled()) return;
        snd_lib_error_set_handler(&dropAlsaMessage);
        // 0: OpenAL Soft logs nothing. A level the user chose stays.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
    });
}

void TNReportNoSoundDevice(const char* detail) {
    if (detail && *detail)
        vy::log::warningOnce("no sound device", "No sound device can be opened (%s): the program goes on without sound",
                             detail);
    else
        vy::log::warningOnce("no sound device", "No sound device can be opened: the program goes on without sound");
}

}  // namespace Tonal
