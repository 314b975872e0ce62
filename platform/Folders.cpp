/*
 * Works out the program's folders: resources from an environment override, then a resources folder
 * near the executable, then the installed path; and the config, data and cache folders from an
 * absolute XDG variable or the player's home, each made when first asked for. homeFolder takes
 * HOME first and the password database second. programFoldersKnown checks that a home exists for
 * every XDG folder whose variable does not settle it. filesWrittenWhole groups the names written
 * through whole-file writes by folder, and OwnFiles::writes matches a name against a group, the
 * kept-aside names as isAsideName judges them.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/XmlFile.h"

namespace vy {

// The achievements first, then the unlocks of entries 3, 0, 1, 2, then the high scores in the same
// order: 1 + 4 + 4 = 9 names, which is kProgressFileCount.
const char* const kProgressFileNames[kProgressFileCount] = {
    kAchievementsFileName,           kGameProgressFiles[3].unlocks,    kGameProgressFiles[0].unlocks,
    kGameProgressFiles[1].unlocks,   kGameProgressFiles[2].unlocks,    kGameProgressFiles[3].highScores,
    kGameProgressFiles[0].highScores, kGameProgressFiles[1].highScores, kGameProgressFiles[2].highScores,
};

namespace {

const char* kAppFolder = "vyrdan-annals";
const char* kInstalledResources = "/usr/share/vyrdan-annals/resources";

// stat follows links, so a symbolic link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    char buf[PATH_MAX];
    // One byte is left spare, and the string is built from n bytes because readlink adds no
    // terminator. If the link cannot be read, the result is ".".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string exe(buf, size_t(n));
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

struct XdgFolder {
    const char* variable;
    const char* inHome;  // where it lies in the home when the variable does not say
};
constexpr XdgFolder kData{"XDG_DATA_HOME", ".local/share"};
constexpr XdgFolder kCache{"XDG_CACHE_HOME", ".cache"};
constexpr XdgFolder kConfig{"XDG_CONFIG_HOME", ".config"};

// The XDG rules ignore relative paths.
bool setByVariable(const XdgFolder& xdg) {
    const char* value = std::getenv(xdg.variable);
    return value && value[0] == '/';
}

// The result is empty when the variable is not absolute and there is no home. makeFolders' result
// is not checked, so the path is returned even when it could not be made.
std::string xdgFolder(const XdgFolder& xdg) {
    std::string base;
    if (setByVariable(xdg)) {
        base = std::getenv(xdg.variable);
    } else {
        const std::string home = homeFolder();
        if (home.empty()) return {};
        base = joinPath(home, xdg.inHome);
    }
    std::string folder = joinPath(base, kAppFolder);
    makeFolders(folder);
    return folder;
}

}  // namespace

// An empty folder returns name unchanged. Example: "/home/a//" and "/x" give "/home/a/x", because
// trailing and leading separators are trimmed before one "/" is put between them.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    size_t end = folder.size();
    while (end > 1 && folder[end - 1] == '/') --end;
    size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    return folder.substr(0, end) + "/" + name.substr(start);
}

// Each prefix that ends before a "/" is made, then the whole path: "a/b" makes "a", then "a/b".
// Starting at 1 skips the empty prefix of an absolute path. The final isFolder check catches a
// non-folder that gave EEXIST.
bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            // The XDG rules: made for the player alone, and a folder that exists is left as it is.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return isFolder(path);
}

// A found candidate is made canonical through realpath when it can be; otherwise the joined path
// is returned as it is.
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

std::string documentsFolder() { return xdgFolder(kData); }
std::string cachesFolder() { return xdgFolder(kCache); }
std::string configFolder() { return xdgFolder(kConfig); }

std::string homeFolder(std::string* why) {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Never a folder every user of the machine can write (/tmp): another user could make the
    // program's folders there first, then read or replace what it keeps in them.
    const uid_t uid = getuid();
    // sysconf may give -1, and 1024 bytes are used then. On ERANGE the buffer doubles, up to 1
    // MiB.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? size_t(size) : 1024, '\0');
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    while ((error = getpwuid_r(uid, &entry, &buffer[0], buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // Only an absolute pw_dir counts, so an empty or relative entry means there is no home.
    if (found && found->pw_dir && found->pw_dir[0] == '/') return found->pw_dir;
    if (why) {
        const std::string unset =
            std::string(home ? "HOME is empty" : "HOME is not set") + " and the password database ";
        const std::string user = "user " + std::to_string(uid);
        if (found)
            *why = unset + "gives " + user + " no home";
        else if (error != 0)
            *why = unset + "cannot be read for " + user + " (" + std::strerror(error) + ")";
        else
            *why = unset + "has no entry for " + user;
    }
    return {};
}

// The folders are checked in the order config, data, cache. The first one that needs a home when
// there is none decides the message.
bool programFoldersKnown(std::string* why) {
    for (const XdgFolder& xdg : {kConfig, kData, kCache}) {
        if (setByVariable(xdg)) continue;
        std::string reason;
        if (!homeFolder(&reason).empty()) continue;
        if (why)
            *why = "No home folder: " + reason + "; set HOME, or XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME";
        return false;
    }
    return true;
}

// The settings name is both written and copied aside in the config folder. The documents folder
// gets the nine progress files and the layout, with none copied aside.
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

// The order is config, documents, caches.
std::vector<std::string> programFolders() { return {configFolder(), documentsFolder(), cachesFolder()}; }

}  // namespace vy
