#include "platform/XmlFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

namespace vy {

namespace {

// Where the text from `from` on holds `end`, the position just past it; size when it does not.
size_t skipPast(const char* data, size_t size, size_t from, const char* end) {
    size_t n = std::strlen(end);
    const char* found = std::search(data + from, data + size, end, end + n);
    return found == data + size ? size : size_t(found - data) + n;
}

bool startsWith(const char* data, size_t size, size_t at, const char* prefix) {
    size_t n = std::strlen(prefix);
    return size - at >= n && std::memcmp(data + at, prefix, n) == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The position just past the character reference at `at` ("&#" digits ";" or "&#x" hexadecimal
// digits ";"); 0 when what starts there is not one.
size_t referenceEnd(const char* data, size_t size, size_t at) {
    size_t i = at + 2;
    const bool hex = i < size && data[i] == 'x';
    if (hex) ++i;
    const size_t digits = i;
    while (i < size && (hex ? isHexDigit(data[i]) : isDigit(data[i]))) ++i;
    if (i == digits || i == size || data[i] != ';') return 0;
    return i + 1;
}

std::string referenceProblem(const char* data, size_t at) {
    long line = 1 + long(std::count(data, data + at, '\n'));
    return "the character reference on line " + std::to_string(line) + " is not of the form \"&#65;\" or \"&#x41;\"";
}

// The first "&#" in [from, to) that begins no character reference; to when there is none. The XML
// reader looks for the ";" of each reference to the end of its text, so that text of "&#" again
// and again held it for seconds.
size_t badReference(const char* data, size_t size, size_t from, size_t to) {
    while (from < to) {
        const void* amp = std::memchr(data + from, '&', to - from);
        if (!amp) return to;
        size_t at = size_t(static_cast<const char*>(amp) - data);
        if (at + 1 < size && data[at + 1] == '#') {
            size_t end = referenceEnd(data, size, at);
            if (!end) return at;
            from = end;
        } else {
            from = at + 1;
        }
    }
    return to;
}

}  // namespace

std::string xmlTextProblem(const char* data, size_t size) {
    if (size > kXmlFileSizeLimit) return "larger than " + std::to_string(kXmlFileSizeLimit) + " bytes";
    // Markup is told apart the way the XML reader does: comments, CDATA sections and declarations
    // hold no attributes; in a start tag each '=' outside a quoted value is one. So it is in a
    // closing tag: the reader takes the attributes there too, checking each against the others.
    // Texts and tags are where the reader reads character references; comments, CDATA sections and
    // declarations keep them as they are.
    size_t i = 0;
    while (i < size) {
        const void* open = std::memchr(data + i, '<', size - i);
        const size_t textEnd = open ? size_t(static_cast<const char*>(open) - data) : size;
        const size_t bad = badReference(data, size, i, textEnd);
        if (bad != textEnd) return referenceProblem(data, bad);
        if (!open) break;
        i = textEnd;
        if (startsWith(data, size, i, "<!--")) {
            i = skipPast(data, size, i + 4, "-->");
        } else if (startsWith(data, size, i, "<![CDATA[")) {
            i = skipPast(data, size, i + 9, "]]>");
        } else if (startsWith(data, size, i, "<?")) {
            i = skipPast(data, size, i + 2, "?>");
        } else if (startsWith(data, size, i, "<!")) {
            i = skipPast(data, size, i + 2, ">");
        } else {
            size_t tag = i;
            int attributes = 0;
            char quote = 0;
            for (++i; i < size; ++i) {
                char c = data[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
                if (c == '&' && i + 1 < size && data[i + 1] == '#') {
                    size_t end = referenceEnd(data, size, i);
                    if (!end) return referenceProblem(data, i);
                    i = end - 1;
                }
            }
            if (attributes > kXmlAttributeLimit) {
                long line = 1 + long(std::count(data, data + tag, '\n'));
                return "the element on line " + std::to_string(line) + " has more than " +
                       std::to_string(kXmlAttributeLimit) + " attributes";
            }
            if (i < size) ++i;
        }
    }
    return std::string();
}

XmlRead readXmlFile(const std::string& path, std::string* text, std::string* reason) {
    reason->clear();
    int error = 0;
    // One byte past the bound tells a file at the bound from a larger one without reading more.
    FileRead read = readFileBytes(path.c_str(), text, kXmlFileSizeLimit + 1, &error);
    if (read == FileRead::Missing) return XmlRead::Missing;
    if (read == FileRead::Failed) {
        *reason = fileErrorText(error);
        return XmlRead::Unreadable;
    }
    *reason = xmlTextProblem(text->data(), text->size());
    if (!reason->empty()) {
        text->clear();
        return XmlRead::Refused;
    }
    return XmlRead::Ok;
}

namespace {

// A file kept aside is never written over: these names are tried in turn.
const int kAsideNames = 1000;

std::string asideName(const std::string& path, int copy) {
    return path + ".bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
}

// The file system, or the kernel, has no such call: a FUSE file system without it (ENOSYS or
// EOPNOTSUPP, as its server answers). Each call adds the error of its own that means the same.
bool noSuchCall(int error) { return error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

bool isAsideName(const std::string& name, const std::string& of) {
    const std::string first = asideName(of, 1);
    if (name.compare(0, first.size(), first) != 0) return false;
    if (name.size() == first.size()) return true;
    // ".bad." and the copy's number as asideName writes it: no sign, no leading zero.
    const std::string number = name.substr(first.size() + 1);
    if (name[first.size()] != '.' || number.empty() || number.size() > 3 || number[0] == '0') return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    const int copy = std::stoi(number);
    return copy > 1 && copy < kAsideNames;
}

bool setFileAside(const std::string& path, std::string* keptAs, int* error) {
    *error = 0;
    for (int copy = 1; copy < kAsideNames; ++copy) {
        std::string name = asideName(path, copy);
        // Never over an earlier copy: the rename refuses an existing name; file systems without
        // that kind of rename get a look first.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            *keptAs = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // EINVAL: this file system does not take the flag.
        if (errno != EINVAL && !noSuchCall(errno)) {
            *error = errno;
            return false;
        }
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), name.c_str()) == 0) {
            *keptAs = name;
            return true;
        }
        *error = errno;
        return false;
    }
    *error = EEXIST;
    return false;
}

bool keepFileAside(const std::string& path, std::string* keptAs, int* error) {
    *error = 0;
    for (int copy = 1; copy < kAsideNames; ++copy) {
        std::string name = asideName(path, copy);
        // A link refuses an existing name by itself, and costs no room on a full disk.
        if (::link(path.c_str(), name.c_str()) == 0) {
            *keptAs = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // EPERM: the file system has no hard links (vfat).
        if (errno != EPERM && !noSuchCall(errno)) {
            *error = errno;
            return false;
        }
        // A file system without hard links: a copy, written as every file of ours is.
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        std::string data;
        if (readFileBytes(path.c_str(), &data, kXmlFileSizeLimit + 1, error) != FileRead::Ok) return false;
        // Only a whole copy may stand for the file; one over the bound is not the one read at start.
        if (data.size() > kXmlFileSizeLimit) {
            *error = EFBIG;
            return false;
        }
        if (writeFileAtomically(name.c_str(), data.data(), data.size())) {
            *keptAs = name;
            return true;
        }
        *error = errno;
        return false;
    }
    *error = EEXIST;
    return false;
}

}  // namespace vy
