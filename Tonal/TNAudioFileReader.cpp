#include "Tonal/TNAudioFileReader.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Tonal {

namespace {

// Closes the file on every way out once it is open.
struct SndFile {
    SNDFILE* f = nullptr;
    SF_INFO info{};
    explicit SndFile(const char* path) { f = sf_open(path, SFM_READ, &info); }
    ~SndFile() {
        if (f) sf_close(f);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
};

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
    SndFile file(path);
    if (!file.f) return nullptr;
    const SF_INFO& info = file.info;
    int bits = storedPCMBits(info.format);
    if (info.channels < 1 || info.channels > 2 || bits == 0) return nullptr;
    bool bigEndian = (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG ||
                     (bits == 16 && sf_command(file.f, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE);
    if (bigEndian) return nullptr;

    // The header's byte count is only a claim: it is held against what the file really holds
    // before it is narrowed to 32 bits or allocated.
    const uint64_t bytesPerFrame = uint64_t(info.channels) * uint64_t(bits / 8);
    if (info.frames < 0) return nullptr;
    uint64_t claimed = uint64_t(info.frames);
    if (claimed > UINT64_MAX / bytesPerFrame) return nullptr;
    claimed *= bytesPerFrame;
    struct stat st{};
    if (stat(path, &st) != 0 || st.st_size < 0) return nullptr;
    uint64_t count = claimed < uint64_t(st.st_size) ? claimed : uint64_t(st.st_size);
    count -= count % bytesPerFrame;
    if (count > UINT32_MAX) return nullptr;

    unsigned char* block = static_cast<unsigned char*>(std::calloc(count ? size_t(count) : 1, 1));
    if (!block) return nullptr;
    uint64_t delivered = 0;
    while (delivered < count) {
        sf_count_t n = sf_read_raw(file.f, block + delivered, sf_count_t(count - delivered));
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
    SndFile file(path);
    if (!file.f) return nullptr;
    const SF_INFO& info = file.info;
    if (info.channels < 1 || info.channels > 2 || info.frames < 0) return nullptr;
    const uint64_t bytesPerFrame = 2u * uint64_t(info.channels);
    // The size result is 32 bits; a count that cannot be held there is refused rather than cut.
    uint64_t size = uint64_t(info.frames) * bytesPerFrame;
    if (uint64_t(info.frames) > UINT32_MAX || size > UINT32_MAX) return nullptr;

    short* block = static_cast<short*>(std::calloc(size ? size_t(size) : 1, 1));
    if (!block) return nullptr;
    sf_count_t framesRead = 0;
    while (framesRead < info.frames) {
        sf_count_t n = sf_readf_short(file.f, block + framesRead * info.channels, info.frames - framesRead);
        if (n <= 0) break;
        framesRead += n;
    }
    if (sf_error(file.f) != SF_ERR_NO_ERROR && framesRead == 0 && info.frames > 0) {
        std::free(block);
        return nullptr;
    }

    *outSize = uint32_t(size);
    *outFormat = info.channels == 1 ? kTNFormatMono16 : kTNFormatStereo16;
    *outFrequency = int32_t(info.samplerate);
    return block;
}

}  // namespace Tonal
