// The error table: each code's category and texts.
#pragma once

#include "Source/SHARED/errors.h"

#include <optional>

namespace zpk {

// In the texts, %f stands for the limit that was passed and every other conversion for the secondary code.
struct ErrorRow {
    Status code;
    uint16_t category;
    const char* developerText;
    const char* userText; // ZPK_CATEGORY_SPECIFIC only
};

std::optional<ErrorRow> findErrorRow(Status code);

} // namespace zpk
