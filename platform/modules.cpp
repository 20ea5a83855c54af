// What both systems' folder listings share.
#include "platform/modules.h"

#include <algorithm>

namespace platform {

// Compares only the tail of the name and folds just A to Z; the length test comes first because
// substr would throw on a start that wrapped below zero.
bool hasExtension(std::string_view name, std::string_view extension)
{
    const auto lower = [](char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; };
    return name.size() >= extension.size() &&
           std::ranges::equal(name.substr(name.size() - extension.size()), extension, {}, lower, lower);
}

} // namespace platform
