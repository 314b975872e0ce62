// The string tables' loader, through its own entry point: the input is the English table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "tests/fuzz/FuzzTiming.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = vyfuzz::scratchFolder();
    setenv("VY_RESOURCE_DIR", root.c_str(), 1);
    vy::makeFolders(root + "/translations");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = std::string(vyfuzz::scratchFolder()) + "/translations/yq_strings_en.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    vyfuzz::InputTimer timer(size);
    StringsLoader* strings = StringsLoader::getInstance();
    strings->loadFile("strings_en.xml");
    strings->getText("title");
    return 0;
}
