// The string tables' loader, through its own entry point: the input is the English table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/services/StringsLoader.h"
#include "tests/fuzz/FuzzTiming.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VY_RESOURCE_DIR", vyfuzz::scratchFolder(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vyfuzz::ScratchFile table("translations/yq_strings_en.xml", data, size);
    vyfuzz::InputTimer timer(size);
    StringsLoader* strings = StringsLoader::getInstance();
    strings->loadFile("strings_en.xml");
    strings->getText("title");
    return 0;
}
