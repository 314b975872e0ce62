// Compiled into every test program: before anything reads them, each test process gets its own
// home and XDG folders (test cases run as parallel processes, and the settings store and the
// Documents folder are process-wide), and headless audio and GL. A program that a test starts
// (a "restart") inherits its parent's folders.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string g_home;
pid_t g_owner = 0;

void removeHome() {
    if (getpid() != g_owner) return;  // forked children leave the folders to their parent
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
}

const bool g_environmentReady = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    if (std::getenv("VY_TEST_HOME")) return true;
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/vyhome.XXXXXX";
    if (!mkdtemp(&tmpl[0])) std::abort();
    g_home = tmpl;
    g_owner = getpid();
    setenv("VY_TEST_HOME", g_home.c_str(), 1);
    setenv("HOME", g_home.c_str(), 1);
    for (const char* sub : {"config", "cache", "data", "run"})
        std::filesystem::create_directories(g_home + "/" + sub);
    std::filesystem::permissions(g_home + "/run", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_home + "/run").c_str(), 1);
    std::atexit(removeHome);
    return true;
}();

}  // namespace
