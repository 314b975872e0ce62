// The controls layouts' loader, through its own entry point: the input is the custom layout in
// the Documents folder, read into a fresh layout each time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/services/ControlsLayout.h"
#include "tests/fuzz/FuzzTiming.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_DATA_HOME", vyfuzz::scratchFolder(), 1);
    // No renderer here: states keep no texture.
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The Documents folder below XDG_DATA_HOME.
    vyfuzz::ScratchFile custom("vyrdan-annals/layout_fuzz.xml", data, size);
    vyfuzz::InputTimer timer(size);
    ControlsLayout layout;
    layout.load("layout_fuzz.xml", true);
    layout.toXml();
    return 0;
}
