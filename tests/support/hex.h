// Bytes written out by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Two hexadecimal digits for each byte. Blanks are for the eye only.
inline std::vector<uint8_t> hex(std::string_view text)
{
    std::string digits(text);
    std::erase(digits, ' ');
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("half a byte in " + std::string(text));
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace test
