// random-rom-run: runs board-run on ROM sets of random bytes, each file the size of the stand-in
// set's file of the same name, and reports per run the host time per frame and how much the run
// printed. Guest code of any kind must neither stall the host nor flood its output, so the tool
// fails when a run crashes, or prints more than --max-bytes.
//
//   random-rom-run <board-run> <stand-in resource root> --frames N --seeds A[,B...]
//                  [--set name ...] [--max-bytes B] [--keep]
//
// Without --set every set of the resource root's roms/ folder runs (vyrdan, vyfi, vyfi2, vyjet).
// The contents follow from the set name, the file name and the seed alone, so a finding can be
// replayed; --keep leaves the generated folders in place (their paths are printed) for that.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kSets[] = {"vyrdan", "vyfi", "vyfi2", "vyjet"};

uint64_t mix(uint64_t h, const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Fills a file of `size` bytes from a xorshift generator seeded by (set, file, seed).
bool writeRandom(const std::string& path, size_t size, uint64_t seed) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint64_t x = seed | 1;
    std::vector<uint64_t> block(8192);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        for (uint64_t& w : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        size_t n = std::min(size - done, block.size() * sizeof block[0]);
        ok = std::fwrite(block.data(), 1, n, f) == n;
        done += n;
    }
    return std::fclose(f) == 0 && ok;
}

struct RomFile {
    std::string name;
    size_t size;
};

std::vector<RomFile> standInFiles(const std::string& folder) {
    std::vector<RomFile> files;
    DIR* d = opendir(folder.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st;
        if (name[0] == '.' || stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({name, size_t(st.st_size)});
    }
    closedir(d);
    return files;
}

struct RunResult {
    bool ran = false;
    int status = 0;
    size_t bytes = 0, lines = 0;
    double seconds = 0;
};

// Runs board-run with its standard output and error read here and counted (not kept).
RunResult runBoard(const std::string& boardRun, const std::string& folder, const std::string& set, int frames) {
    RunResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const std::string framesText = std::to_string(frames);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execl(boardRun.c_str(), boardRun.c_str(), folder.c_str(), "--frames", framesText.c_str(), "--set", set.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        r.bytes += size_t(n);
        for (ssize_t i = 0; i < n; ++i) r.lines += buf[i] == '\n';
    }
    close(fds[0]);
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ran = true;
    return r;
}

void removeTree(const std::string& root, const std::string& set, const std::vector<RomFile>& files) {
    for (const RomFile& f : files) unlink((root + "/roms/" + set + "/" + f.name).c_str());
    rmdir((root + "/roms/" + set).c_str());
    rmdir((root + "/roms").c_str());
    rmdir(root.c_str());
}

int usage() {
    std::fprintf(stderr,
                 "usage: random-rom-run <board-run> <stand-in resource root> --frames N --seeds A[,B...]\n"
                 "                      [--set name ...] [--max-bytes B] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string boardRun = argv[1], standIn = argv[2];
    int frames = 0;
    size_t maxBytes = 256 * 1024;
    std::vector<uint64_t> seeds;
    std::vector<std::string> sets;
    bool keep = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--frames" && more) frames = std::atoi(argv[++i]);
        else if (a == "--max-bytes" && more) maxBytes = size_t(std::strtoull(argv[++i], nullptr, 0));
        else if (a == "--set" && more) sets.push_back(argv[++i]);
        else if (a == "--keep") keep = true;
        else if (a == "--seeds" && more) {
            for (char* p = argv[++i]; *p;) {
                char* end = nullptr;
                seeds.push_back(std::strtoull(p, &end, 0));
                if (end == p) return usage();
                p = *end == ',' ? end + 1 : end;
            }
        } else {
            return usage();
        }
    }
    if (frames <= 0 || seeds.empty()) return usage();
    if (sets.empty()) sets.assign(std::begin(kSets), std::end(kSets));

    int failures = 0;
    for (const std::string& set : sets) {
        std::vector<RomFile> files = standInFiles(standIn + "/roms/" + set);
        if (files.empty()) {
            std::fprintf(stderr, "random-rom-run: no stand-in set %s under %s\n", set.c_str(), standIn.c_str());
            return 1;
        }
        double worst = 0;
        for (uint64_t seed : seeds) {
            char root[] = "/tmp/random-rom-XXXXXX";
            if (!mkdtemp(root)) return 1;
            const std::string folder = std::string(root) + "/roms/" + set;
            bool ok = mkdir((std::string(root) + "/roms").c_str(), 0755) == 0 && mkdir(folder.c_str(), 0755) == 0;
            for (const RomFile& f : files)
                ok = ok && writeRandom(folder + "/" + f.name, f.size, mix(mix(seed * 0x9E3779B97F4A7C15ull, set), f.name));
            RunResult r;
            if (ok) r = runBoard(boardRun, folder, set, frames);
            if (keep)
                std::printf("kept %s\n", folder.c_str());
            else
                removeTree(root, set, files);
            if (!ok || !r.ran) {
                std::fprintf(stderr, "random-rom-run: cannot prepare or start the run of %s\n", set.c_str());
                return 1;
            }
            const bool exited = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
            const bool bounded = r.bytes <= maxBytes;
            std::printf("%-6s seed %-4llu %d frames in %.2f s (%.3f ms a frame), %zu bytes in %zu lines of output%s%s\n",
                        set.c_str(), (unsigned long long)seed, frames, r.seconds, 1000.0 * r.seconds / frames, r.bytes,
                        r.lines, exited ? "" : ", board-run FAILED", bounded ? "" : ", output OVER the bound");
            std::fflush(stdout);
            if (!exited || !bounded) ++failures;
            worst = std::max(worst, r.seconds);
        }
        std::printf("%-6s slowest run %.3f ms a frame\n", set.c_str(), 1000.0 * worst / frames);
    }
    return failures ? 1 : 0;
}
