// Sound files into one block of PCM for an OpenAL buffer. Files named "wav" (any case) or with no
// extension are read as stored and must hold 8- or 16-bit little-endian linear PCM in one or two
// channels; any other extension is decoded to 16-bit signed PCM, as many frames as really decode
// (a stated length is only a claim) and at most 64 MB of them. The block is owned by the caller
// and freed with free(); null means failure, and then nothing is written back. The first failure
// for a path prints one line naming the file and the reason.
#pragma once

#include <cstdint>

namespace Tonal {

// OpenAL buffer formats.
enum : uint32_t {
    kTNFormatMono8 = 0x1100,
    kTNFormatMono16 = 0x1101,
    kTNFormatStereo8 = 0x1102,
    kTNFormatStereo16 = 0x1103,
};

void* TNReadAudioFileToPCM(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency);
void* TNReadPCMWithAudioFile(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency);
void* TNReadPCMWithExtAudioFile(const char* path, uint32_t* outSize, uint32_t* outFormat, int32_t* outFrequency);

}  // namespace Tonal
