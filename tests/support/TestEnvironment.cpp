// Compiled into every test program: before anything reads them, each test process gets its own
// home and XDG folders inside the build tree (test cases run as parallel processes, and the
// settings store and the Documents folder are process-wide), and headless audio and GL.
// A test program that a test starts (a "restart") inherits its parent's folders through
// VY_TEST_HOME; a VY_TEST_HOME that does not lie in the build tree (left in a shell, say) is
// ignored, so that no test ever writes into a real home.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string g_home;
pid_t g_owner = 0;

void removeHome() {
    if (getpid() != g_owner) return;  // forked children leave the folders to their parent
    std::error_code ec;
    fs::remove_all(g_home, ec);
}

// The parent test's folder, when VY_TEST_HOME names one inside this build tree.
std::string inheritedHome() {
    const char* preset = std::getenv("VY_TEST_HOME");
    if (!preset || !*preset) return {};
    std::error_code ec;
    const fs::path home = fs::canonical(preset, ec);
    if (ec || !fs::is_directory(home, ec)) return {};
    const fs::path root = fs::canonical(VY_BINARY_DIR, ec);
    if (ec) return {};
    const auto mismatch = std::mismatch(root.begin(), root.end(), home.begin(), home.end());
    return mismatch.first == root.end() ? home.string() : std::string();
}

const bool g_environmentReady = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // Mesa's software renderer compiles each shader with LLVM, about a quarter of a drawing
    // test's run; its compiled-shader cache, shared by the build tree's test processes (Mesa
    // writes it safely from many at once), spares the later ones. Each test's own cache folder
    // below would start empty every time.
    setenv("MESA_SHADER_CACHE_DIR", (std::string(VY_BINARY_DIR) + "/mesa-shader-cache").c_str(), 0);
    g_home = inheritedHome();
    if (g_home.empty()) {
        const std::string homes = std::string(VY_BINARY_DIR) + "/test-homes";
        fs::create_directories(homes);
        std::string tmpl = homes + "/vyhome.XXXXXX";
        if (!mkdtemp(&tmpl[0])) std::abort();
        g_home = tmpl;
        g_owner = getpid();
        std::atexit(removeHome);
    }
    setenv("VY_TEST_HOME", g_home.c_str(), 1);
    setenv("HOME", g_home.c_str(), 1);
    for (const char* sub : {"config", "cache", "data", "run"})
        fs::create_directories(g_home + "/" + sub);
    fs::permissions(g_home + "/run", fs::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_home + "/run").c_str(), 1);
    return true;
}();

}  // namespace
