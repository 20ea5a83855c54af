// What an error code means, to a developer and to a user. Every code has an answer, whether it is in the table or not.
#pragma once

#include "Source/SHARED/errors.h"

#include <array>
#include <string_view>

namespace zpk {

// Always terminated.
using ErrorText = std::array<char, ZPK_ERROR_TEXT_SIZE>;

// Fills a text of the tables in with the secondary code. "%%" gives one '%', and a '%' that starts none of the
// conversions that the texts use stays as it is.
ErrorText fillIn(std::string_view pattern, Status code, uint32_t secondary);

ErrorText developerText(Status code, uint32_t secondary);
ErrorText userText(Status code, uint32_t secondary);

// One of the ZPK_CATEGORY values.
uint16_t categoryOf(Status code);

// One of the ZPK_UPDATE values.
uint16_t updateAdvice(Status code, uint32_t secondary);

} // namespace zpk
