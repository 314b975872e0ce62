#include "Tonal/TNAudioFileReader.h"

#include <sndfile.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Tonal/TNSoundFile.h"
#include "Tonal/TNUtilities.h"

namespace Tonal {

namespace {

// The extension of the last path component, without the dot; empty when there is none.
std::string pathExtension(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot + 1) : std::string();
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// Bits per sample of the stored samples when they are linear integer PCM the buffers can take
// as they are (8 or 16 bits); 0 otherwise.
int storedPCMBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    default:
        return 0;
    }
}

// Says once why the file cannot be used; the result of every failed read.
void* refuse(const char* path, const std::string& reason) {
    TNUtilities::reportUnusableSoundFile(path, reason);
    return nullptr;
}

// Decoded samples beyond this are refused: more than six minutes of 44.1 kHz stereo, far beyond
// any effect, while a compressed file's frame count is only a claim that may run to gigabytes.
constexpr uint64_t kMaxDecodedBytes = uint64_t(64) << 20;
// The block starts at the claimed length but at no more than this, and doubles as samples come.
constexpr uint64_t kFirstBlockFrames = uint64_t(1) << 18;
constexpr uint64_t kLeastBlockFrames = 4096;

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

void* TNReadAudioFileToPCM(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency) {
    if (!path) return nullptr;
    std::string ext = pathExtension(path);
    if (!ext.empty() && !equalsIgnoringCase(ext, "wav"))
        return TNReadPCMWithExtAudioFile(path, outSize, outFormat, outFrequency);
    return TNReadPCMWithAudioFile(path, outSize, outFormat, outFrequency);
}

void* TNReadPCMWithAudioFile(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency) {
    if (!path) return nullptr;
    std::string failure;
    std::unique_ptr<TNSoundFile> file = TNSoundFile::open(path, &failure);
    if (!file) return refuse(path, failure);
    const SF_INFO& info = file->info();
    int bits = storedPCMBits(info.format);
    if (info.channels < 1 || info.channels > 2) return refuse(path, TNUtilities::channelCountReason(info.channels));
    bool bigEndian = (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG ||
                     (bits == 16 && sf_command(file->handle(), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE);
    if (bits == 0 || bigEndian) return refuse(path, "its samples are not 8- or 16-bit little-endian linear PCM");

    // The header's byte count is only a claim: it is held against what the file really holds
    // before it is narrowed to 32 bits or allocated.
    const uint64_t bytesPerFrame = uint64_t(info.channels) * uint64_t(bits / 8);
    if (info.frames < 0) return refuse(path, "its length cannot be read");
    uint64_t claimed = uint64_t(info.frames);
    if (claimed > UINT64_MAX / bytesPerFrame) return refuse(path, "its stated length is out of range");
    claimed *= bytesPerFrame;
    const int64_t held = file->size();
    if (held < 0) return refuse(path, std::strerror(errno));
    uint64_t count = claimed < uint64_t(held) ? claimed : uint64_t(held);
    count -= count % bytesPerFrame;
    if (count > UINT32_MAX) return refuse(path, "it holds more than 4 GB of samples");

    unsigned char* block = static_cast<unsigned char*>(std::calloc(count ? size_t(count) : 1, 1));
    if (!block) return refuse(path, "out of memory");
    uint64_t delivered = 0;
    while (delivered < count) {
        sf_count_t n = sf_read_raw(file->handle(), block + delivered, sf_count_t(count - delivered));
        if (n <= 0) break;
        delivered += uint64_t(n);
    }

    *outSize = uint32_t(delivered);
    *outFormat = kTNFormatMono8 + (info.channels > 1 ? 2 : 0) + (bits == 16 ? 1 : 0);
    *outFrequency = int32_t(info.samplerate);
    return block;
}

void* TNReadPCMWithExtAudioFile(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency) {
    if (!path) return nullptr;
    std::string failure;
    std::unique_ptr<TNSoundFile> file = TNSoundFile::open(path, &failure);
    if (!file) return refuse(path, failure);
    const SF_INFO& info = file->info();
    if (info.channels < 1 || info.channels > 2) return refuse(path, TNUtilities::channelCountReason(info.channels));
    const uint64_t channels = uint64_t(info.channels);
    const uint64_t bytesPerFrame = 2 * channels;
    const uint64_t frameCap = kMaxDecodedBytes / bytesPerFrame;

    // The block grows with the frames really decoded; the stated count only sizes the first one.
    const uint64_t claimed = info.frames > 0 ? uint64_t(info.frames) : 0;
    uint64_t capacity = claimed < kFirstBlockFrames ? claimed : kFirstBlockFrames;
    if (capacity < kLeastBlockFrames) capacity = kLeastBlockFrames;
    std::unique_ptr<void, FreeBlock> block(std::malloc(size_t(capacity * bytesPerFrame)));
    if (!block) return refuse(path, "out of memory");
    uint64_t frames = 0;
    for (;;) {
        if (frames == capacity) {
            uint64_t grown = capacity * 2 < frameCap + 1 ? capacity * 2 : frameCap + 1;
            void* p = std::realloc(block.get(), size_t(grown * bytesPerFrame));
            if (!p) return refuse(path, "out of memory");
            block.release();
            block.reset(p);
            capacity = grown;
        }
        short* at = static_cast<short*>(block.get()) + frames * channels;
        sf_count_t n = sf_readf_short(file->handle(), at, sf_count_t(capacity - frames));
        if (n <= 0) break;
        frames += uint64_t(n);
        if (frames > frameCap)
            return refuse(path, "it decodes to more than " + std::to_string(kMaxDecodedBytes >> 20) + " MB of samples");
    }
    // A file that states frames and yields none is damaged (or lies about its length).
    if (frames == 0 && claimed > 0)
        return refuse(path, "no samples could be decoded of the " + std::to_string(claimed) + " frames it states");

    *outSize = uint32_t(frames * bytesPerFrame);
    *outFormat = info.channels == 1 ? kTNFormatMono16 : kTNFormatStereo16;
    *outFrequency = int32_t(info.samplerate);
    return block.release();
}

}  // namespace Tonal
