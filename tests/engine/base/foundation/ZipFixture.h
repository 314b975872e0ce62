// Builds zip archives for the tests with minizip's writer, including entries whose declared sizes
// lie about their data.
#pragma once

#include <string>
#include <vector>

namespace fixture {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    // When set, the entry's deflated bytes are written raw and declared with this size.
    long long declaredSize = -1;
};

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);
std::string deflateRaw(const std::string& data);
std::string zlibCompress(const std::string& data);
std::string gzipCompress(const std::string& data);
// Deterministic, moderately compressible bytes.
std::string sampleBytes(size_t size, unsigned seed);

}  // namespace fixture
