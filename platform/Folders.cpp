#include "platform/Folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/XmlFile.h"

namespace vy {

const char* const kProgressFileNames[kProgressFileCount] = {
    kAchievementsFileName,           kGameProgressFiles[3].unlocks,    kGameProgressFiles[0].unlocks,
    kGameProgressFiles[1].unlocks,   kGameProgressFiles[2].unlocks,    kGameProgressFiles[3].highScores,
    kGameProgressFiles[0].highScores, kGameProgressFiles[1].highScores, kGameProgressFiles[2].highScores,
};

namespace {

const char* kAppFolder = "vyrdan-annals";
const char* kInstalledResources = "/usr/share/vyrdan-annals/resources";

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string exe(buf, size_t(n));
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string xdgFolder(const char* variable, const char* homeFallback) {
    std::string base;
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths.
    if (value && value[0] == '/') {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        base = joinPath(home && *home ? home : "/tmp", homeFallback);
    }
    std::string folder = joinPath(base, kAppFolder);
    makeFolders(folder);
    return folder;
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    size_t end = folder.size();
    while (end > 1 && folder[end - 1] == '/') --end;
    size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    return folder.substr(0, end) + "/" + name.substr(start);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return isFolder(path);
}

std::string resourceFolder() {
    const char* env = std::getenv("VY_RESOURCE_DIR");
    if (env && *env) return env;
    std::string exe = executableFolder();
    for (const char* up : {"resources", "../resources", "../../resources"}) {
        std::string candidate = joinPath(exe, up);
        if (isFolder(candidate)) {
            char real[PATH_MAX];
            return realpath(candidate.c_str(), real) ? std::string(real) : candidate;
        }
    }
    return kInstalledResources;
}

std::string documentsFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string cachesFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
std::string configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::vector<OwnFiles> filesWrittenWhole() {
    std::vector<std::string> documents(std::begin(kProgressFileNames), std::end(kProgressFileNames));
    documents.push_back(kCustomLayoutFileName);
    return {{configFolder(), {kSettingsFileName}, {kSettingsFileName}}, {documentsFolder(), documents, {}}};
}

bool OwnFiles::writes(const std::string& name) const {
    for (const std::string& of : names)
        if (name == of) return true;
    for (const std::string& of : copiedAside)
        if (isAsideName(name, of)) return true;
    return false;
}

std::vector<std::string> programFolders() { return {configFolder(), documentsFolder(), cachesFolder()}; }

}  // namespace vy
