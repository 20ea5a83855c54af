// The texts of error codes.
#include "Source/SHARED/error_texts.h"
#include "tests/Source/system/system_test.h"

#include <set>

namespace zpk {
namespace {

using testing::HasSubstr;

std::string textOf(decltype(&qsGetStringFromError) function, uint16_t code, uint32_t secondary)
{
    std::string buffer(ZPK_ERROR_TEXT_SIZE, '?');
    const int length = function(code, secondary, buffer.data());
    EXPECT_EQ(buffer.find('\0'), static_cast<size_t>(length));
    EXPECT_EQ(buffer.at(length + 1), '?');
    return buffer.substr(0, length);
}

struct TextCase {
    uint16_t code;
    uint32_t secondary;
    const char* text;
};

TEST(ErrorTexts, FillInTheDevelopersDetail)
{
    const TextCase cases[] = {
        {10, 507, "An error (507) occurred during playback."},
        {10, 0xFFFFFFFE, "An error (-2) occurred"},
        {114, 0x8001ABCD, "was specified (0x8001ABCD).\nCheck"},
        {505, 0x2A, "return value = 0x002A.\n"},
        {304, 0x58464952, "a chunk ID of 0x58464952 was found [RIFX].\n"},
        {205, 0x00007325, "0x00007325 [%s].\n"},
        {119, 1, "less than 5.000000.\n"},
        {120, 1, "larger than 0.200000.\n"},
        {121, 1, "smaller than 400.000000.\n"},
        {122, 1, "larger than 70.000000.\n"},
        {123, 1, "than 24.000000.\n"},
        {124, 1, "than -24.000000.\n"},
        {177, 9, "room for the header that the request writes there: 33 free bytes for a stream, although its header "},
        {4001, 0x12, "[UNKNOWN] (4001)\nThe Secondary return code is 0x00000012.\n[BLANK]\n"},
    };
    for (const auto& [code, secondary, text] : cases)
        EXPECT_THAT(textOf(qsGetStringFromError, code, secondary), HasSubstr(text));
}

TEST(ErrorTexts, SpeakToTheUserByCategory)
{
    const TextCase cases[] = {
        {506, 1, "An error occurred while trying to set up the sound hardware."},
        {536, 1, "A bad plugin file was encountered."},
        {501, 9000, "Trouble starting the audio codec (9000).  The audio input file may be corrupted."},
        {505, 1, "An error occurred while trying to play back the file."},
        {305, 1, "File is damaged, or has an unknown format."},
        {239, 1, "The ZPK is out of date and must be upgraded."},
        {226, 0, "No error has occurred."},
        {226, 5, "The operation couldn't be completed because error 5 occurred."},
        {402, 1, "Not enough memory to continue."},
        {105, 1, "An internal error occurred.  Please call technical support."},
        {535, 1, "An internal error (KX) occurred.  Please call technical support."},
        {509, 1, "An error occurred while trying to record."},
        {815, 0xAB, "An internal error occurred.\n(815:0x000000AB)"},
    };
    for (const auto& [code, secondary, text] : cases)
        EXPECT_EQ(textOf(qsUserStringFromError, code, secondary), text);
    EXPECT_THAT(textOf(qsUserStringFromError, 522, 10041), HasSubstr("unknown codec"));
}

// A stray '%' neither stops the filler nor takes the text that follows it.
TEST(ErrorTexts, KeepAPercentSignThatStartsNoConversion)
{
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"www.example.com/100%", "www.example.com/100%"},
        {"a%20b (%ld)", "a%20b (-2)"},
        {"%%ld%", "%ld%"},
        {"%l%d%lX%.4", "%l%d%lX%.4"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(std::string(fillIn(pattern, ZPKERR_INPUT_TYPE, 0xFFFFFFFE).data()), text) << pattern;
}

TEST(ErrorTexts, AreWholeForEveryRow)
{
    constexpr uint32_t widest = 0x80000001;
    int rows = 0;
    for (uint16_t code = 0; code < 10000; ++code) {
        if (categoryOf(code) == ZPK_CATEGORY_UNKNOWN)
            continue;
        ++rows;
        for (const auto function : {qsGetStringFromError, qsUserStringFromError}) {
            const std::string text = textOf(function, code, widest);
            EXPECT_FALSE(text.empty()) << code;
            EXPECT_EQ(text.find('%'), std::string::npos) << code;
        }
    }
    EXPECT_EQ(rows, 233);
}

// What a host may receive has texts of its own. The frame loop's first two signals come only as secondary codes, 2
// and 3 are never raised, and the rest are raised without a row, to be shown as unknown codes.
TEST(ErrorTexts, ExistForEveryCodeThatTheHeaderNames)
{
    constexpr uint16_t named[] = {ZPK_NAMED_CODES};
    const std::set<uint16_t> unknown = {ZPKERR_NEED_INPUT,       ZPKERR_NEED_OUTPUT,      ZPKERR_NO_INPUT_MODULE,
                                        ZPKERR_NO_OUTPUT_MODULE, ZPKERR_WRITE_HEADER,     ZPKERR_REWRITE_HEADER,
                                        ZPKERR_BUFFER_TOO_LARGE, ZPKERR_NOT_PLAYBACK,     ZPKERR_NO_PLUGIN_FOLDER,
                                        ZPKERR_NOT_A_FILE,       ZPKERR_FILE_ALREADY_OPEN};
    ASSERT_GT(std::size(named), 180U);
    for (const uint16_t code : named) {
        const bool hasRow = categoryOf(code) != ZPK_CATEGORY_UNKNOWN;
        EXPECT_NE(hasRow, unknown.contains(code)) << code;
    }
}

TEST(ErrorTexts, AreNotWrittenToAnInaccessibleBuffer)
{
    EXPECT_EQ(qsGetStringFromError(105, 0, inaccessible<char>()), 0);
    EXPECT_EQ(qsUserStringFromError(105, 0, nullptr), 0);
}

TEST(ErrorTexts, TellWhenAnUpdateWouldHelp)
{
    EXPECT_EQ(zelDoINeedToUpdate(239, 0), 3);
    EXPECT_EQ(zelDoINeedToUpdate(501, 10041), 3);
    EXPECT_EQ(zelDoINeedToUpdate(501, 1), 1);
    EXPECT_EQ(zelDoINeedToUpdate(502, 10041), 1);
    EXPECT_EQ(zelDoINeedToUpdate(559, 0), 0);
}

} // namespace
} // namespace zpk
