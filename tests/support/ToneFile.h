// Writes a sine tone as a mono 44,100 Hz Ogg Vorbis file, the music tracks' format, for the tests
// of the music player and of the boards' music tracks. Its users link libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace vytest {

// False when libsndfile cannot write Ogg Vorbis here or the file cannot be made.
inline bool writeToneOgg(const std::string& path, double seconds, double hz, double amplitude) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!sf_format_check(&info)) return false;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<short> x(size_t(seconds * 44100));
    for (size_t i = 0; i < x.size(); i++) x[i] = short(amplitude * std::sin(2 * M_PI * hz * double(i) / 44100.0));
    sf_write_short(f, x.data(), sf_count_t(x.size()));
    sf_close(f);
    return true;
}

}  // namespace vytest
