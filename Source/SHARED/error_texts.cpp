// Choosing and filling in the texts of an error.
#include "Source/SHARED/error_texts.h"

#include "Source/SHARED/error_table.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace zpk {
namespace {

// The secondary code with which a codec says that the data is from a newer one.
constexpr uint32_t unknownCodec = 10041;

// By category. Null where the text depends on the code or on the secondary code.
constexpr const char* categoryTexts[ZPK_CATEGORY_UNKNOWN] = {
    "An error occurred while trying to set up the sound hardware.",
    "A bad plugin file was encountered.",
    nullptr,
    "(no error)",
    "An error occurred while trying to play back the file.",
    "File is damaged, or has an unknown format.",
    "The ZPK is out of date and must be upgraded.",
    nullptr,
    "Not enough memory to continue.",
    "An error occurred.", // no code is in this category, the next, or 12
    "An error occurred.",
    "An internal error occurred.  Please call technical support.",
    "An error occurred.",
    "An internal error (KX) occurred.  Please call technical support.",
    "An error occurred while trying to record.",
};

// The secondary codes of a system error that have a text of their own. Their texts are used as they stand, so an
// update address with a percent sign in it reaches the host unchanged.
struct SystemErrorRow {
    uint32_t secondary;
    std::string_view text;
};

constexpr SystemErrorRow systemErrorRows[] = {
    {0, "No error has occurred."},
    {unknownCodec, "An unknown codec was encountered.  An updated decoder is available from " ZPK_UPDATE_ADDRESS "."},
};

constexpr std::string_view otherSystemError = "The operation couldn't be completed because error %ld occurred.";

float limitOf(Status code)
{
    switch (code) {
    case ZPKERR_WARP_TOO_LARGE:
        return MAX_WARPED_LENGTH_FACTOR;
    case ZPKERR_WARP_TOO_SMALL:
        return MIN_WARPED_LENGTH_FACTOR;
    case ZPKERR_ABSOLUTE_PITCH_TOO_HIGH:
        return MAX_ABSOLUTE_PITCH;
    case ZPKERR_ABSOLUTE_PITCH_TOO_LOW:
        return MIN_ABSOLUTE_PITCH;
    case ZPKERR_RELATIVE_PITCH_TOO_HIGH:
        return MAX_RELATIVE_PITCH;
    case ZPKERR_RELATIVE_PITCH_TOO_LOW:
        return MIN_RELATIVE_PITCH;
    default:
        return 0;
    }
}

// The conversions that the texts use. The C library is not given them as they are: a long there has 32 bits on every
// target.
struct Conversion {
    std::string_view text;
    void (*write)(std::span<char> out, Status code, uint32_t secondary);
};

constexpr Conversion conversions[] = {
    {"%%", [](std::span<char> out, Status, uint32_t) { std::snprintf(out.data(), out.size(), "%%"); }},
    {"%ld",
     [](std::span<char> out, Status, uint32_t secondary) {
         std::snprintf(out.data(), out.size(), "%" PRId32, static_cast<int32_t>(secondary));
     }},
    {"%08lX", [](std::span<char> out, Status,
                 uint32_t secondary) { std::snprintf(out.data(), out.size(), "%08" PRIX32, secondary); }},
    {"%04X", [](std::span<char> out, Status,
                uint32_t secondary) { std::snprintf(out.data(), out.size(), "%04" PRIX32, secondary); }},
    {"%.4s", // a chunk id
     [](std::span<char> out, Status, uint32_t secondary) {
         std::snprintf(out.data(), out.size(), "%.4s", reinterpret_cast<const char*>(&secondary));
     }},
    {"%f",
     [](std::span<char> out, Status code, uint32_t) { std::snprintf(out.data(), out.size(), "%f", limitOf(code)); }},
};

const Conversion* conversionAt(std::string_view pattern)
{
    const auto found =
        std::ranges::find_if(conversions, [&](const Conversion& c) { return pattern.starts_with(c.text); });
    return found != std::end(conversions) ? found : nullptr;
}

} // namespace

ErrorText fillIn(std::string_view pattern, Status code, uint32_t secondary)
{
    ErrorText text{};
    size_t length = 0;
    while (!pattern.empty() && length < text.size() - 1) {
        if (const Conversion* conversion = conversionAt(pattern)) {
            conversion->write(std::span(text).subspan(length), code, secondary);
            length += std::strlen(&text[length]);
            pattern.remove_prefix(conversion->text.size());
        } else {
            text[length++] = pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return text;
}

namespace {

ErrorText systemErrorText(Status code, uint32_t secondary)
{
    const auto row = std::ranges::find(systemErrorRows, secondary, &SystemErrorRow::secondary);
    if (row == std::end(systemErrorRows))
        return fillIn(otherSystemError, code, secondary);
    ErrorText text{};
    row->text.copy(text.data(), text.size() - 1);
    return text;
}

} // namespace

ErrorText developerText(Status code, uint32_t secondary)
{
    if (const auto row = findErrorRow(code))
        return fillIn(row->developerText, code, secondary);
    ErrorText text{};
    std::snprintf(text.data(), text.size(), "[UNKNOWN] (%d)\nThe Secondary return code is 0x%08" PRIX32 ".\n[BLANK]\n",
                  code, secondary);
    return text;
}

ErrorText userText(Status code, uint32_t secondary)
{
    const auto row = findErrorRow(code);
    if (!row) {
        ErrorText text{};
        std::snprintf(text.data(), text.size(), "An internal error occurred.\n(%d:0x%08" PRIX32 ")", code, secondary);
        return text;
    }
    if (row->category == ZPK_CATEGORY_SPECIFIC)
        return fillIn(row->userText, code, secondary);
    if (row->category == ZPK_CATEGORY_SYSTEM)
        return systemErrorText(code, secondary);
    return fillIn(categoryTexts[row->category], code, secondary);
}

uint16_t categoryOf(Status code)
{
    const auto row = findErrorRow(code);
    return row ? row->category : uint16_t{ZPK_CATEGORY_UNKNOWN};
}

uint16_t updateAdvice(Status code, uint32_t secondary)
{
    const uint16_t category = categoryOf(code);
    if (category == ZPK_CATEGORY_UNKNOWN)
        return ZPK_UPDATE_UNKNOWN;
    if (category == ZPK_CATEGORY_OUT_OF_DATE || (code == ZPKERR_CODEC_INIT && secondary == unknownCodec))
        return ZPK_UPDATE_NEEDED;
    return ZPK_UPDATE_NOT_NEEDED;
}

} // namespace zpk
