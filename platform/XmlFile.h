// Reading the XML files the program keeps or ships (settings, the earlier settings file, string
// tables, controls layouts, property lists): a size bound far above any real file, a refusal of
// elements with more attributes than any of ours carries, since the XML reader checks each new
// attribute against every earlier one of its element (a 1 MB file of one element took 40 s), and
// a refusal of "&#" that begins no character reference, since the reader looks for the ";" of
// each one to the end of its text (a 1 MB value of "&#" again and again took 3 s). What is
// refused or unreadable comes with a reason for the line that names the file. And a damaged file
// is set aside under a numbered name instead of being written over.
#pragma once

#include <cstddef>
#include <string>

namespace vy {

// Real files are a few kilobytes.
constexpr size_t kXmlFileSizeLimit = size_t(1) << 20;
// Ours carry at most five.
constexpr int kXmlAttributeLimit = 64;

enum class XmlRead {
    Ok,
    Missing,     // nothing at the path
    Unreadable,  // something is there but cannot be read (permissions, a folder, I/O error)
    Refused,     // read, but larger than the bound, with an element of too many attributes or with a
                 // malformed character reference
};

// Reads the whole file into text. For Unreadable and Refused, reason says why ("Permission
// denied", "larger than 1048576 bytes", ...) and text is empty.
XmlRead readXmlFile(const std::string& path, std::string* text, std::string* reason);

// Why the text must not be handed to the XML reader: empty when it may be. Linear in the size.
std::string xmlTextProblem(const char* data, size_t size);

// Renames a damaged file to path + ".bad", or ".bad.2", ".bad.3", ... when earlier copies are
// there, so none is written over. keptAs gets the new name; false (error holds errno) when the
// rename failed and the file is still at its place.
bool setFileAside(const std::string& path, std::string* keptAs, int* error);
// The same names for a copy of a file that stays whole at its own name until it is replaced: a
// second link to it, or where the file system has none, a copy (refused, EFBIG, for a file over
// the bound). keptAs gets the name; false (error holds errno) when none could be made.
bool keepFileAside(const std::string& path, std::string* keptAs, int* error);
// Whether name is one of the names above for the file of, "<of>.bad" or "<of>.bad.<n>".
bool isAsideName(const std::string& name, const std::string& of);

}  // namespace vy
