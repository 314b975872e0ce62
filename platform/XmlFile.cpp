#include "platform/XmlFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace

std::string xmlTextProblem(const char* data, size_t size) {
    if (size > kXmlFileSizeLimit) return "larger than " + std::to_string(kXmlFileSizeLimit) + " bytes";
    // Markup is told apart the way the XML reader does: comments, CDATA sections and declarations
    // hold no attributes; in a start tag each '=' outside a quoted value is one. So it is in a
    // closing tag: the reader takes the attributes there too, checking each against the others.
    size_t i = 0;
    while (i < size) {
        const void* open = std::memchr(data + i, '<', size - i);
        if (!open) break;
        i = size_t(static_cast<const char*>(open) - data);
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

bool setFileAside(const std::string& path, std::string* keptAs, int* error) {
    *error = 0;
    for (int copy = 1; copy < 1000; ++copy) {
        std::string name = path + ".bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
        // Never over an earlier copy: the rename refuses an existing name; file systems without
        // that kind of rename get a look first.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            *keptAs = name;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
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

}  // namespace vy
