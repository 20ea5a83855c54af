// Files for tests.
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace test {

// Gives tests a folder of their own and whole-file access. The folder gets a random number as its
// name under TEST_SCRATCH_DIR and goes, with its contents, when its object does.
ScratchFolder::ScratchFolder()
{
    std::filesystem::create_directories(TEST_SCRATCH_DIR);
    std::random_device random;
    // create_directory returns false if the folder already exists, so a number that is taken is
    // drawn again and two tests never share a folder.
    do
        path_ = TEST_SCRATCH_DIR "/" + std::to_string(random());
    while (!std::filesystem::create_directory(path_));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a file system error from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

Bytes readFile(const std::string& path)
{
    Bytes content(static_cast<size_t>(std::filesystem::file_size(path)));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size())))
        throw std::runtime_error("cannot read " + path);
    return content;
}

void writeFile(const std::string& path, std::span<const uint8_t> content)
{
    std::ofstream file(path, std::ios::binary);
    // Flushed before the check, because the stream's destructor would swallow a late failure.
    if (!file.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()))
             .flush())
        throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

} // namespace test
