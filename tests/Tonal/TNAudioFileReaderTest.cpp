// The sound-file reader: which path a name takes, what each path accepts, and what it hands back
// for truncated, lying and random files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Tonal/AVAudioPlayer.h"
#include "Tonal/TNAudioFileReader.h"
#include "Tonal/TNSystemSound.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;
using namespace std::string_literals;
using tonaltest::WavSpec;

namespace {

struct Pcm {
    bool ok = false;
    uint32_t size = 0xDEAD, format = 0xDEAD;
    int32_t freq = -7;
    std::vector<uint8_t> bytes;
};

Pcm readPcm(const std::string& path) {
    Pcm r;
    void* p = TNReadAudioFileToPCM(path.c_str(), &r.size, &r.format, &r.freq);
    if (p) {
        r.ok = true;
        r.bytes.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + r.size);
        std::free(p);
    }
    return r;
}

// A file of the given format holding 16-bit samples (a ramp in every channel), written by the
// decoder library itself.
std::vector<uint8_t> soundBytes(const std::string& path, int format, int channels, int frames) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    std::vector<short> samples(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(i / size_t(channels) * 7);
    sf_writef_short(f, samples.data(), frames);
    sf_close(f);
    return vytest::readFile(path);
}

std::vector<uint8_t> flacBytes(const std::string& path, int channels, int frames) {
    return soundBytes(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, channels, frames);
}

// The frame count a FLAC states: the low 36 bits of the STREAMINFO field after the sizes.
void stateFlacFrames(std::vector<uint8_t>& flac, uint64_t frames) {
    const size_t at = 8 + 10;  // "fLaC", the block header, then the block sizes and frame sizes
    uint64_t field = 0;
    for (size_t i = 0; i < 8; ++i) field = field << 8 | flac[at + i];
    field = (field & ~((uint64_t(1) << 36) - 1)) | frames;
    for (size_t i = 0; i < 8; ++i) flac[at + i] = uint8_t(field >> (56 - 8 * i));
}

// 47 bytes: "fLaC", a STREAMINFO of 44.1 kHz 16-bit stereo stating 537 million frames, and the
// first bytes of a frame header.
std::vector<uint8_t> tinyLyingFlac() {
    std::vector<uint8_t> f = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
    const uint64_t field = uint64_t(44100) << 44 | uint64_t(1) << 41 | uint64_t(15) << 36 | 537000000;
    for (int i = 7; i >= 0; --i) f.push_back(uint8_t(field >> (8 * i)));
    f.resize(f.size() + 16, 0);  // MD5 of the samples
    for (uint8_t b : {0xFF, 0xF8, 0x69, 0x08, 0x00}) f.push_back(b);
    return f;
}

// head, then fill up to 400 bytes in all.
std::vector<uint8_t> headThen(const std::string& head, uint8_t fill) {
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.resize(400, fill);
    return bytes;
}

const std::string kUnknownKind = "not a sound file that can be decoded (not a kind of sound file this program plays)";

// Contents no road may decode. Of a kind the program does not play: the decoder, knowing none by
// the first 12 bytes, would look for a resource fork in the working folder. Of a known kind but
// damaged: the decoder's own parser must refuse them.
struct Hostile {
    const char* what;
    std::vector<uint8_t> bytes;
    bool kindKnown;
};

std::vector<Hostile> hostileContents() {
    return {
        {"junk", headThen("", 0x5A), false},
        {"MPEG frame sync without a tag", headThen("\xFF\xFB\x90\x00"s, 0), false},
        {"ID3 tag then junk", headThen("ID3\x03"s, 0x5A), false},
        {"RIFF of no WAVE", headThen("RIFF....XXXX", 0x5A), false},
        {"FORM of no AIFF", headThen("FORM....JUNK", 0x5A), false},
        {"caff without desc", headThen("caff....XXXX", 0x5A), false},
        {"11 bytes of a WAV header", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, false},
        {"RIFF WAVE then junk", headThen("RIFF....WAVE", 0x5A), true},
        {"RIFX WAVE then junk", headThen("RIFX....WAVE", 0x5A), true},
        {"RF64 WAVE then junk", headThen("RF64....WAVE", 0x5A), true},
        {"FORM AIFF then junk", headThen("FORM....AIFF", 0x5A), true},
        {"FORM AIFC then junk", headThen("FORM....AIFC", 0x5A), true},
        {".snd then junk", headThen(".snd", 0x5A), true},
        {"dns. then junk", headThen("dns.", 0x5A), true},
        {"caff desc then junk", headThen("caff....desc", 0x5A), true},
        {"OggS then junk", headThen("OggS", 0x5A), true},
        {"fLaC then junk", headThen("fLaC", 0x5A), true},
    };
}

}  // namespace

// Files read as stored: the format follows channels and bits, and the bytes come back unchanged.
TEST(TNAudioFileReader, StoredPcmComesBackUnchanged) {
    struct Case {
        const char* name;
        uint16_t channels, bits;
        uint32_t format;
    } cases[] = {
        {"stereo8.wav", 2, 8, kTNFormatStereo8},
        {"mono16.wav", 1, 16, kTNFormatMono16},
        {"stereo16.wav", 2, 16, kTNFormatStereo16},
        {"MONO8.WAV", 1, 8, kTNFormatMono8},  // capital extension: still stored PCM, not converted
        {"noextension", 1, 8, kTNFormatMono8},
        {"trailing.dot.", 2, 8, kTNFormatStereo8},
    };
    vytest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavSpec spec;
        spec.channels = c.channels;
        spec.bits = c.bits;
        spec.rate = 22050;
        std::vector<uint8_t> data = tonaltest::ramp(400);
        ASSERT_TRUE(tonaltest::writeWav(dir.file(c.name), spec, data));
        Pcm r = readPcm(dir.file(c.name));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.freq, 22050);
        EXPECT_EQ(r.bytes, data);
    }
}

// What the stored-PCM path refuses; the same file under another extension shows the refusal is
// the sample format's, not a failure to open.
TEST(TNAudioFileReader, StoredPcmPathRefusesOtherSampleKinds) {
    struct Case {
        const char* what;
        WavSpec spec;
        bool decodedElsewhere;
    } cases[] = {
        {"A-law compressed", {6, 1, 8, 8000, false, -1}, true},
        {"24-bit", {1, 1, 24, 44100, false, -1}, true},
        {"big-endian 16-bit", {1, 1, 16, 44100, true, -1}, true},
        {"three channels", {1, 3, 16, 44100, false, -1}, false},
    };
    vytest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = tonaltest::ramp(size_t(c.spec.channels) * ((c.spec.bits + 7) / 8) * 64);
        for (const char* name : {"f.wav", "F.Wav", "f"})
            ASSERT_TRUE(tonaltest::writeWav(dir.file(name), c.spec, data));
        EXPECT_FALSE(readPcm(dir.file("f.wav")).ok);
        EXPECT_FALSE(readPcm(dir.file("F.Wav")).ok);
        EXPECT_FALSE(readPcm(dir.file("f")).ok);
        ASSERT_TRUE(tonaltest::writeWav(dir.file("f.snd"), c.spec, data));
        EXPECT_EQ(readPcm(dir.file("f.snd")).ok, c.decodedElsewhere);
    }
}

// Another extension decodes to 16-bit signed samples whatever the file stores.
TEST(TNAudioFileReader, OtherExtensionDecodesTo16Bit) {
    vytest::TempDir dir;
    struct Case {
        uint16_t channels;
        uint32_t format;
    } cases[] = {{1, kTNFormatMono16}, {2, kTNFormatStereo16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        WavSpec spec;
        spec.channels = c.channels;
        spec.bits = 8;
        std::vector<uint8_t> data(size_t(c.channels) * 10, 0x80);  // unsigned 8-bit silence
        data[0] = 0xFF;
        data[1] = 0x00;
        ASSERT_TRUE(tonaltest::writeWav(dir.file("e.aud"), spec, data));
        Pcm r = readPcm(dir.file("e.aud"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.freq, 44100);
        ASSERT_EQ(r.size, data.size() * 2);
        auto sample = [&](size_t i) { return int16_t(r.bytes[2 * i] | (r.bytes[2 * i + 1] << 8)); };
        EXPECT_EQ(sample(0), 0x7F00);
        EXPECT_EQ(sample(1), -0x8000);
        EXPECT_EQ(sample(2), 0);
    }
}

// A rate of 22050.9 in the header comes back as 22050.
TEST(TNAudioFileReader, FractionalRateIsTruncated) {
    vytest::TempDir dir;
    std::vector<uint8_t> data(200, 0);
    ASSERT_TRUE(tonaltest::writeAiff(dir.file("frac.aiff"), 1, 16, 22050.9, data));
    Pcm r = readPcm(dir.file("frac.aiff"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.freq, 22050);
    EXPECT_EQ(r.format, kTNFormatMono16);
    // Stored big-endian, so the stored-PCM path refuses the same file without an extension.
    ASSERT_TRUE(tonaltest::writeAiff(dir.file("frac"), 1, 16, 22050.9, data));
    EXPECT_FALSE(readPcm(dir.file("frac")).ok);
}

// A data chunk that claims more than the file holds gives the bytes that are there (or null),
// never more; so does a file cut short.
TEST(TNAudioFileReader, LyingAndTruncatedHeadersReadOnlyWhatIsThere) {
    vytest::TempDir dir;
    std::vector<uint8_t> data = tonaltest::ramp(100);
    struct Case {
        const char* what;
        int64_t claim;
        size_t cutTo;  // 0: keep the whole file
    } cases[] = {
        {"claims a megabyte", 1000000, 0},
        {"claims 4 GiB - 1", 0xFFFFFFFFll, 0},
        {"claims 64 KiB, file cut after 10 sample bytes", 65536, 44 + 10},
        {"header cut inside fmt", -1, 30},
        {"header only", -1, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavSpec spec;
        spec.bits = 8;
        spec.dataSizeClaim = c.claim;
        std::vector<uint8_t> file = tonaltest::wavBytes(spec, data);
        if (c.cutTo) file.resize(c.cutTo);
        ASSERT_TRUE(vytest::writeFile(dir.file("lie.wav"), file.data(), file.size()));
        Pcm r = readPcm(dir.file("lie.wav"));
        if (!r.ok) continue;
        size_t held = file.size() > 44 ? file.size() - 44 : 0;
        ASSERT_LE(r.size, held);
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), data.begin()));
    }
}

// A decoded file's stated length is only a claim: the block holds what really decodes, and a
// file that yields nothing of what it states, or decodes past the cap, is refused.
TEST(TNAudioFileReader, DecodedLengthIsWhatReallyDecodes) {
    vytest::TempDir dir;
    std::vector<uint8_t> honest = flacBytes(dir.file("w.flac"), 2, 1000);
    ASSERT_GT(honest.size(), 42u);
    std::vector<uint8_t> claimsMore = honest, claimsMillions = honest;
    stateFlacFrames(claimsMore, 5000);
    stateFlacFrames(claimsMillions, 537000000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t size;
    } cases[] = {
        {"honest", honest, true, 4000},
        {"states 5000 frames, holds 1000", claimsMore, true, 4000},
        {"states 537 million frames, holds 1000", claimsMillions, true, 4000},
        {"47 bytes stating 537 million frames", tinyLyingFlac(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vytest::writeFile(dir.file("c.flac"), c.bytes.data(), c.bytes.size()));
        Pcm r = readPcm(dir.file("c.flac"));
        ASSERT_EQ(r.ok, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(r.format, kTNFormatStereo16);
        ASSERT_EQ(r.size, c.size);
        const int16_t* samples = reinterpret_cast<const int16_t*>(r.bytes.data());
        EXPECT_EQ(samples[2 * 999 + 1], 999 * 7);
    }
    // 8-bit samples decode to twice their bytes: 33.6 million of them pass 64 MB.
    WavSpec spec;
    spec.bits = 8;
    ASSERT_TRUE(tonaltest::writeWav(dir.file("long.snd"), spec, std::vector<uint8_t>(33600000, 0x80)));
    EXPECT_FALSE(readPcm(dir.file("long.snd")).ok);
}

TEST(TNAudioFileReader, MissingFileGivesNullAndWritesNothing) {
    uint32_t size = 5, format = 6;
    int32_t freq = 7;
    for (const char* p : {"/nonexistent/x.wav", "/nonexistent/x.ogg", "/nonexistent/x"}) {
        EXPECT_EQ(TNReadAudioFileToPCM(p, &size, &format, &freq), nullptr);
    }
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(format, 6u);
    EXPECT_EQ(freq, 7);
}

// Each unusable file is named once, with the reason, however often it is asked for; the reader
// still answers null every time.
TEST(TNAudioFileReader, UnusableFileIsNamedOnceWithTheReason) {
    vytest::TempDir dir;
    WavSpec three;
    three.channels = 3;
    WavSpec bigEndian;
    bigEndian.bigEndian = true;
    const std::vector<uint8_t> garbage(64, 0x5A);
    struct Case {
        const char* name;
        bool written;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"missing.wav", false, {}, "No such file"},
        {"missing.ogg", false, {}, "No such file"},
        {"empty.wav", true, {}, "the file is empty"},
        {"garbage.wav", true, garbage, "not a sound file"},
        {"garbage.ogg", true, garbage, "not a sound file"},
        {"three.wav", true, tonaltest::wavBytes(three, tonaltest::ramp(60)), "3 channels"},
        {"three.snd", true, tonaltest::wavBytes(three, tonaltest::ramp(60)), "3 channels"},
        {"be.wav", true, tonaltest::wavBytes(bigEndian, tonaltest::ramp(60)), "little-endian"},
        {"lying.flac", true, tinyLyingFlac(), "537000000 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.written) {
            ASSERT_TRUE(vytest::writeFile(path, c.bytes.data(), c.bytes.size()));
        }
        vytest::StderrCapture out;
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(readPcm(path).ok);
        std::vector<std::string> lines = tonaltest::linesNaming(out.take(), path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// Why a file cannot be used is told from what it holds, whatever its name says, by the stored-PCM
// path, the decoding path and the music player alike.
TEST(TNAudioFileReader, UndecodableFilesAreRefusedWithTheirOwnReason) {
    vytest::TempDir dir;
    std::vector<uint8_t> cut = tonaltest::wavBytes(WavSpec{}, tonaltest::ramp(64));
    cut.resize(30);  // inside the format chunk
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "\": the file is empty"},
        {"bytes of no known kind", std::vector<uint8_t>(64, 0x5A), "\": not a sound file that can be decoded ("},
        {"header cut short", cut, "\": not a sound file that can be decoded ("},
    };
    const struct {
        const char* name;
        std::function<bool(const std::string&)> opens;
    } readers[] = {
        {"s.wav", [](const std::string& p) { return readPcm(p).ok; }},
        {"d.snd", [](const std::string& p) { return readPcm(p).ok; }},
        {"m.wav", [](const std::string& p) { return TNSystemSound::soundWithContentsOfFile(p) != nullptr; }},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const auto& r : readers) {
            // A name of its own for each: a file is named in the log once only.
            const std::string path = dir.file(std::to_string(n++) + r.name);
            SCOPED_TRACE(std::string(c.what) + ", " + path);
            ASSERT_TRUE(vytest::writeFile(path, c.bytes.data(), c.bytes.size()));
            vytest::StderrCapture out;
            EXPECT_FALSE(r.opens(path));
            std::vector<std::string> lines = tonaltest::linesNaming(out.take(), path);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        }
}

// Only kinds the decoder tells by their first 12 bytes reach it: a file of each such marker still
// decodes, from a file and from bytes alike, and the rest are refused for their kind before it.
TEST(TNAudioFileReader, KindsAreToldByTheirFirstBytes) {
    vytest::TempDir dir;
    const struct {
        const char* marker;
        int format;
        bool lossless;
    } kinds[] = {
        {"RIFX", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, true},
        {"RF64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, true},
        {"FORM", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, true},  // written as AIFC
        {".snd", SF_FORMAT_AU | SF_FORMAT_PCM_16, true},
        {"dns.", SF_FORMAT_AU | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, true},
        {"caff", SF_FORMAT_CAF | SF_FORMAT_PCM_16, true},
        {"OggS", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.marker);
        const std::string path = dir.file("k.snd");
        const std::vector<uint8_t> bytes = soundBytes(path, k.format, 1, 1000);
        ASSERT_GE(bytes.size(), 12u);
        ASSERT_EQ(std::memcmp(bytes.data(), k.marker, 4), 0);
        Pcm r = readPcm(path);
        ASSERT_TRUE(r.ok);
        if (k.lossless) {
            ASSERT_EQ(r.size, 2000u);
            EXPECT_EQ(int16_t(r.bytes[2 * 999] | r.bytes[2 * 999 + 1] << 8), 999 * 7);
        }
        auto sound = TNSystemSound::soundWithData(bytes);
        ASSERT_TRUE(sound);
        EXPECT_NEAR(sound->duration(), 1000.0 / 44100, 1e-3);
    }
    int n = 0;
    for (const Hostile& h : hostileContents()) {
        SCOPED_TRACE(h.what);
        const std::string path = dir.file(std::to_string(n++) + ".snd");  // a name of its own: logged once
        ASSERT_TRUE(vytest::writeFile(path, h.bytes.data(), h.bytes.size()));
        vytest::StderrCapture out;
        EXPECT_FALSE(readPcm(path).ok);
        const std::vector<std::string> lines = tonaltest::linesNaming(out.take(), path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not a sound file that can be decoded ("), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find(kUnknownKind) == std::string::npos, h.kindKnown) << lines[0];
    }
}

// A failed open closes only what it opened. Another thread opening files meanwhile may be given
// any number this thread has just let go; its descriptor must stay open and stay its own.
TEST(TNAudioFileReader, FailedOpensLeaveOtherThreadsDescriptorsOpen) {
    vytest::TempDir dir;
    const std::string junk = dir.file("j.wav"), own = dir.file("own");
    const std::vector<uint8_t> bytes(64, 0x5A);
    ASSERT_TRUE(vytest::writeFile(junk, bytes.data(), bytes.size()));
    ASSERT_TRUE(vytest::writeFile(own, "own", 3));
    struct stat ownStat{};
    ASSERT_EQ(stat(own.c_str(), &ownStat), 0);

    std::atomic<bool> done{false};
    std::atomic<int> lost{0}, held{0};
    std::thread other([&] {
        while (!done.load()) {
            const int fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            // Read through it a few times: a close by the other thread meanwhile shows as a
            // failed read or, once the number is given out again, as another file.
            bool ours = true;
            for (int i = 0; i < 8 && ours; ++i) {
                struct stat st{};
                char c = 0;
                ours = fstat(fd, &st) == 0 && st.st_ino == ownStat.st_ino && st.st_dev == ownStat.st_dev &&
                       pread(fd, &c, 1, 0) == 1 && c == 'o';
            }
            ++held;
            if (!ours) {
                ++lost;  // the number is no longer this thread's to close
                continue;
            }
            ::close(fd);
        }
    });
    vytest::StderrCapture quiet;  // the one line naming the file
    constexpr int kOpens = 5000;  // a descriptor closed twice shows within a few hundred as a rule
    bool refused = true;
    for (int i = 0; i < kOpens && refused && lost.load() == 0; ++i) refused = !readPcm(junk).ok;
    done = true;
    other.join();
    EXPECT_TRUE(refused);
    EXPECT_GT(held.load(), 0);
    EXPECT_EQ(lost.load(), 0);
}

// Run in a child process by the test below: its working folder holds a named pipe "._" and a
// folder ".AppleDouble", where a decoder that knows no better looks for a file's resource fork.
// A writer keeps the pipe from holding an open for ever; the folder's watch sees every open of
// either, by this process or a child it forks. Every road a sound is opened by: a file's stored
// samples, its decoded samples, the music player from a file and from bytes, and the media player
// from bytes; and a forked child, which has no thread but its own.
TEST(TNAudioFileReaderWorkingFolder, DISABLED_UndecodableFilesOpenNothingInIt) {
    vytest::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(mkfifo("._", 0600), 0);
    ASSERT_EQ(mkdir(".AppleDouble", 0700), 0);
    const std::vector<Hostile> contents = hostileContents();
    std::set<std::string> written;
    auto write = [&written](const std::string& name, const std::vector<uint8_t>& bytes) {
        written.insert(name);
        return vytest::writeFile(name, bytes.data(), bytes.size());
    };
    const std::vector<uint8_t> wav = tonaltest::wavBytes(WavSpec{}, tonaltest::square16(441, 1, 1000));
    ASSERT_TRUE(write("good.wav", wav));

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, ".", IN_OPEN), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done.load()) {
            const int fd = ::open("._", O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    });

    using Bytes = std::vector<uint8_t>;
    const struct {
        const char* what;
        const char* extension;  // the file each content is written to; none for the bytes roads
        std::function<bool(const std::string& name, const Bytes& bytes)> opens;
    } roads[] = {
        {"stored samples", ".wav", [](const std::string& name, const Bytes&) { return readPcm(name).ok; }},
        {"decoded samples", ".snd", [](const std::string& name, const Bytes&) { return readPcm(name).ok; }},
        {"music from a file", ".mus",
         [](const std::string& name, const Bytes&) { return TNSystemSound::soundWithContentsOfFile(name) != nullptr; }},
        {"music from bytes", nullptr,
         [](const std::string&, const Bytes& bytes) { return TNSystemSound::soundWithData(bytes) != nullptr; }},
        {"media player from bytes", nullptr,
         [](const std::string&, const Bytes& b) { return AVAudioPlayer::initWithData(b, nullptr)->hasSound(); }},
    };
    vytest::StderrCapture quiet;
    for (size_t i = 0; i < contents.size(); ++i)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(contents[i].what) + ", " + road.what);
            const std::string name = road.extension ? std::to_string(i) + road.extension : "";
            if (!name.empty()) {
                ASSERT_TRUE(write(name, contents[i].bytes));
            }
            EXPECT_FALSE(road.opens(name, contents[i].bytes));
        }
    // A name relative to the working folder still reaches the file.
    EXPECT_EQ(readPcm("good.wav").bytes.size(), 441u * 2);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool refused = true;
        for (size_t i = 0; i < contents.size(); ++i) refused = !readPcm(std::to_string(i) + ".snd").ok && refused;
        _exit(refused ? 0 : 1);
    }
    int status = -1;
    // Only a hang reaches this bound.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 6000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the forked child's opens still ran after 60 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<std::string> opened;
    alignas(struct inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            const std::string name = event->len ? event->name : "";
            if (!written.count(name)) opened.push_back(name);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    EXPECT_EQ(opened, std::vector<std::string>{});

    done = true;
    const int release = ::open("._", O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // ends the writer's last open
    writer.join();
    if (release >= 0) ::close(release);
    ::close(watch);
    EXPECT_EQ(chdir("/"), 0);  // the folder is removed next
}

TEST(TNAudioFileReader, UndecodableFilesOpenNothingInTheWorkingFolder) {
    EXPECT_EQ(vytest::runOwnTestInChild("TNAudioFileReaderWorkingFolder.DISABLED_UndecodableFilesOpenNothingInIt"), 0);
}

// Each sound file is opened once and the decoder reads through that open: its own open of the name
// after the check would find whatever was put there in between (a named pipe waits for ever), so a
// second open of the file is the fault. Stored samples, decoded samples and the music player's
// stream alike.
TEST(TNAudioFileReader, EachFileIsOpenedOnceAndDecodedThroughThatOpen) {
    vytest::TempDir dir;
    const std::vector<uint8_t> wav = tonaltest::wavBytes(WavSpec{}, tonaltest::square16(4410, 1, 1000));
    const struct {
        const char* name;
        std::function<bool(const std::string&)> read;
    } cases[] = {
        {"stored.wav", [](const std::string& p) { return readPcm(p).bytes.size() == 4410 * 2; }},
        {"decoded.snd", [](const std::string& p) { return readPcm(p).bytes.size() == 4410 * 2; }},
        {"music.wav",
         [](const std::string& p) {
             auto sound = TNSystemSound::soundWithContentsOfFile(p);
             return sound && sound->duration() > 0.09 && sound->duration() < 0.11;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(vytest::writeFile(path, wav.data(), wav.size()));
        vytest::OpenCounter counter(path);
        EXPECT_TRUE(c.read(path));
        EXPECT_EQ(counter.opens(), 1);
    }
}

// Truncated and mutated copies of valid files, and random files, through both paths: each read
// ends with null or a block no larger than the file (run under ASan and UBSan too).
TEST(TNAudioFileReaderFuzz, TruncatedAndRandomFilesNeverFault) {
    vytest::TempDir dir;
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> seeds;
    for (uint16_t ch : {1, 2})
        for (uint16_t bits : {8, 16}) {
            WavSpec spec;
            spec.channels = ch;
            spec.bits = bits;
            seeds.push_back(tonaltest::wavBytes(spec, tonaltest::ramp(256)));
        }
    auto check = [&](const std::vector<uint8_t>& bytes) {
        for (const char* name : {"z.wav", "z.snd"}) {
            std::string path = dir.file(name);
            ASSERT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
            Pcm r = readPcm(path);
            if (r.ok && std::string(name) == "z.wav") {
                ASSERT_LE(r.size, bytes.size());
            }
        }
    };
    for (const auto& seed : seeds)
        for (size_t cut = 0; cut <= seed.size(); cut += 3) check({seed.begin(), seed.begin() + cut});
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> f = seeds[rng() % seeds.size()];
        int flips = 1 + int(rng() % 6);
        for (int k = 0; k < flips; ++k) f[rng() % 48] = uint8_t(rng());
        if (rng() % 2) f.resize(rng() % f.size());
        check(f);
    }
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> f(rng() % 300);
        for (auto& b : f) b = uint8_t(rng());
        if (f.size() >= 12 && (i % 2)) {
            std::copy_n("RIFF", 4, f.begin());
            std::copy_n("WAVE", 4, f.begin() + 8);
        }
        check(f);
    }
}
