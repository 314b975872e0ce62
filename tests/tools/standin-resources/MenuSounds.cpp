// The menu sounds: a one-second looping tone for the menu music and a short blip for selections.
#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/standin-resources/StandinWriters.h"

namespace standin {

namespace {

// A mono tone of a whole number of cycles (so that a loop has no click), faded out over its last
// tenth when it is an effect.
std::vector<short> tone(int rate, double seconds, int hertz, bool fadeOut) {
    const int n = int(rate * seconds);
    const double pi = 3.14159265358979323846;
    std::vector<short> samples(size_t(n), 0);
    for (int i = 0; i < n; i++) {
        double level = 0.25;
        if (fadeOut && i > n * 9 / 10) level *= double(n - i) / (n / 10.0);
        samples[size_t(i)] = short(std::lround(32767 * level * std::sin(2 * pi * hertz * i / rate)));
    }
    return samples;
}

}  // namespace

bool writeMenuSounds(const std::string& root) {
    const int rate = 44100;
    return writeWav(root + "/menu.wav", rate, 1, tone(rate, 1.0, 330, false)) &&
           writeWav(root + "/select_effect.wav", rate, 1, tone(rate, 0.1, 880, true));
}

}  // namespace standin
