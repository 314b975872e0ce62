// Each test process gets its own home and XDG folders, set before anything reads them: the
// settings store and the Caches folder are process-wide, and test cases run as parallel
// processes. A program started by a test (a "restart") inherits its parent's folders.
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

const bool g_homeReady = [] {
    if (std::getenv("VY_FOUNDATION_HOME")) return true;
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/vyhome.XXXXXX";
    if (!mkdtemp(&tmpl[0])) std::abort();
    g_home = tmpl;
    g_owner = getpid();
    setenv("VY_FOUNDATION_HOME", g_home.c_str(), 1);
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    std::atexit(removeHome);
    return true;
}();

}  // namespace
