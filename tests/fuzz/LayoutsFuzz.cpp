// The controls layouts' loader, through its own entry point: the input is the custom layout in
// the Documents folder, read into a fresh layout each time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/services/ControlsLayout.h"
#include "platform/Folders.h"
#include "tests/fuzz/FuzzTiming.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = vyfuzz::scratchFolder();
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    vy::makeFolders(vy::documentsFolder());
    // No renderer here: states keep no texture.
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = vy::joinPath(vy::documentsFolder(), "layout_fuzz.xml");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    vyfuzz::InputTimer timer(size);
    ControlsLayout layout;
    layout.load("layout_fuzz.xml", true);
    layout.toXml();
    return 0;
}
