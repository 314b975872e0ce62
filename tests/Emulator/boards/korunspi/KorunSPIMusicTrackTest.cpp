// Alternative music tracks end to end: generated OGG tracks play through SDL_mixer (SDL's disk
// driver) in place of the emulated music; a track that cannot start lets the command through.
#include "KorunSPIFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Emulator/runtime/AudioSystemSDLMixer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToneFile.h"

using namespace korunspi_test;

namespace {

bool writeOgg(const std::string& path, double seconds, double freq) {
    return vytest::writeToneOgg(path, seconds, freq, 12000);
}

double dominant(const std::vector<short>& w) { return vytest::strongestFrequency(w, 44100, 100, 2000, 5); }

class KorunSPIMusicTracks : public KorunSPITest {};

TEST_F(KorunSPIMusicTracks, IntroThenLoopPlayInPlaceOfTheEmulatedMusic) {
    const char* res = std::getenv("VY_RESOURCE_DIR");
    ASSERT_NE(res, nullptr);
    std::string sfx = std::string(res) + "/SFX";
    ::mkdir(res, 0755);
    ::mkdir(sfx.c_str(), 0755);
    ASSERT_TRUE(writeOgg(sfx + "/vyfi2_08i.ogg", 0.5, 330)) << "libsndfile cannot write Ogg Vorbis here";
    ASSERT_TRUE(writeOgg(sfx + "/vyfi2_08.ogg", 0.5, 660));
    std::remove((sfx + "/vyfi2_09.ogg").c_str());

    vytest::TempDir tmp;
    std::string out = tmp.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "40", 1);
    BoardPtr b = makeBoard(KORUN_GAME_VYFI2);
    {
        AudioSystemSDLMixer<short> audio;
        audio.init(44100, 2, 816, [](int n, short* s) { std::memset(s, 0, size_t(n) * 2 * sizeof(short)); });
        ASSERT_TRUE(audio.deviceOpen());
        audio.play();
        b->audio = &audio;
        korunspi_flag.use_hd_music = 1;

        korunspi_sound_fifo_write(b.get(), 8);
        EXPECT_EQ(korunspi_z80_read(0x4008), 0);  // the Z80 hears nothing of the music
        EXPECT_EQ(korunspi_flag.music_state, 8u);
        korunspi_sound_fifo_write(b.get(), 9);    // no such track: the emulated music plays
        EXPECT_EQ(korunspi_z80_read(0x4008), 9);

        auto next = std::chrono::steady_clock::now();
        for (int f = 0; f < 81; ++f) {
            audio.generate(true);
            next += std::chrono::microseconds(18519);
            std::this_thread::sleep_until(next);
        }
        b->audio = nullptr;
        // Destroying the output closes it (a close before the destruction would leave the
        // queued tracks to a mixer that is gone).
    }
    auto bytes = vytest::readFile(out);
    std::vector<short> all(bytes.size() / 2);
    std::memcpy(all.data(), bytes.data(), all.size() * 2);
    std::vector<short> left;
    for (size_t i = 0; i + 1 < all.size(); i += 2) left.push_back(all[i]);
    auto first = std::find_if(left.begin(), left.end(), [](short v) { return std::abs(v) > 100; });
    ASSERT_NE(first, left.end()) << "no music came out";
    size_t at = size_t(first - left.begin());
    ASSERT_GT(left.size(), at + 44100);
    EXPECT_NEAR(dominant(std::vector<short>(left.begin() + long(at) + 1000, left.begin() + long(at) + 11000)), 330, 10);
    EXPECT_NEAR(dominant(std::vector<short>(left.begin() + long(at) + 30000, left.begin() + long(at) + 40000)), 660, 10);
}

}  // namespace
