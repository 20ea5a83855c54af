// Files for tests: a scratch folder that removes itself, and whole-file reading and writing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// A new, empty folder under the build folder. Paths are valid natively and under Wine.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Both throw if they cannot.
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, std::span<const uint8_t> content);

bool fileExists(const std::string& path);

} // namespace test
