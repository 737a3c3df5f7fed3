// The first-error rule, sub-code cleaning and the VGA driver's error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vga/driver/VgaErrorRecord.h"

namespace {

// In first and second, element 0 is the code and the other three are sub-codes. The remaining
// fields are what the record must hold afterwards.
struct SetErrorCase {
    long first[4];
    long second[4];  // code 0 here: no second call
    long code;
    long sub[3];
    int count;
};

// Which sub-codes survive depends on the code. In these rows 3 is kept for 222 but 4 becomes 0 for
// 224; 12 is kept and 13 becomes 0 for 850 and 899; 2150 and 1160 keep all, and negative values
// pass everywhere. The count stops at the first 0: {12, 13, 2} is cleaned to {12, 0, 2} and counts
// 1.
TEST(ErrorRecord, FirstErrorWinsAndSubCodesAreCleanedByRange) {
    const SetErrorCase cases[] = {
        {{205, 1, 0, 0}, {217, 0, 0, 0}, 205, {1, 0, 0}, 1},
        {{222, 0, 3, 0}, {0}, 222, {0, 3, 0}, 0},
        {{850, 12, 13, 2}, {0}, 850, {12, 0, 2}, 1},
        {{2150, 99, 7, 0}, {0}, 2150, {99, 7, 0}, 2},
        {{224, 2, 4, -5}, {0}, 224, {2, 0, -5}, 1},
        {{1160, -1, 40, 9}, {0}, 1160, {-1, 40, 9}, 3},
        {{899, 13, 12, -13}, {0}, 899, {0, 12, -13}, 0},
        {{237, 0, 0, 0}, {0}, 237, {0, 0, 0}, 0},
    };
    for (const SetErrorCase& c : cases) {
        SCOPED_TRACE(c.first[0]);
        VgaErrorRecord record(nullptr);
        record.SetError(c.first[0], c.first[1], c.first[2], c.first[3]);
        // A second code of 0 has to be skipped and not passed on, because SetError(0) clears the
        // record and would wipe the first error.
        if (c.second[0] != 0) {
            record.SetError(c.second[0], c.second[1], c.second[2], c.second[3]);
        }
        EXPECT_EQ(c.code, record.GetErrorCode());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.sub[k], record.GetSubCode(k + 1)) << "sub-code " << k + 1;
        }
        EXPECT_EQ(c.count, record.GetSubCodeCount());
    }
}

TEST(ErrorRecord, ClearingMakesRoomForANewError) {
    VgaErrorRecord record(nullptr);
    record.SetError(205, 1);
    // Code 0 is the way to clear. It resets the sub-codes as well, and without it the 217 below
    // would lose to 205.
    record.SetError(0);
    EXPECT_EQ(0, record.GetErrorCode());
    EXPECT_EQ(0, record.GetSubCode(1));
    record.SetError(217);
    EXPECT_EQ(217, record.GetErrorCode());
}

// 127 characters and the terminator fill a 128-byte buffer exactly. Index 0 is the main text, 1 to
// 3 belong to the sub-codes.
TEST(ErrorRecord, TextsAreCutTo127Characters) {
    VgaErrorRecord record(nullptr);
    const std::string text(300, 'x');
    record.SetText(text.c_str());
    record.SetSubText(1, "one");
    record.SetSubText(2, "two");
    EXPECT_EQ(127u, std::strlen(record.GetText(0)));
    EXPECT_STREQ("one", record.GetText(1));
    EXPECT_STREQ("two", record.GetText(2));
}

struct Texts {
    char t[4][128];
};

Texts FetchTexts(VgaErrorRecord& record) {
    Texts texts;
    // The fill has no zero byte, so a text expected to be empty passes only if its terminator was
    // really written.
    std::memset(&texts, 0x7F, sizeof(texts));
    EXPECT_EQ(1, record.GetErrorInfo(2, texts.t[0], texts.t[1], texts.t[2], texts.t[3]));
    return texts;
}

struct MessageCase {
    long code;
    long sub[3];
    const char* texts[4];
};

// An empty text and "Null." are different answers. Sub-code 0 gives an empty text, as in 350 with
// {0, 2, 0}, where only the second sub-text reads "Null.". Codes such as 257 and 262 answer an
// empty main text, while 950 and -4 answer "Null.".
TEST(VgaErrorRecord, AnswersTheMessagesOfItsTables) {
    const MessageCase cases[] = {
        {0, {0, 0, 0}, {"Null.", "", "", ""}},
        {222, {3, 0, 0}, {"Allocation error.", "The pixel depth is not supported.", "", ""}},
        {904, {2, 0, 0}, {"DDraw operation error.", "Cannot allocate main DDraw object.", "", ""}},
        {257, {1, 0, 0}, {"", "", "", ""}},
        {262, {0, 0, 0}, {"", "", "", ""}},
        {284, {0, 0, 0}, {"", "", "", ""}},
        {286, {0, 0, 0}, {"", "", "", ""}},
        {287, {0, 0, 0}, {"", "", "", ""}},
        {350, {0, 2, 0}, {"Null.", "", "Null.", ""}},
        {950, {1, 2, 3}, {"Null.", "Null.", "Null.", "Null."}},
        {-4, {0, 0, 0}, {"Null.", "", "", ""}},
        {239, {1, 2, 3}, {"Invalid parameter.", "Hook type not supported.", "",
                          "All buffers must have the Q_IMAGE attribute."}},
        {913, {1, 0, 0}, {"Allocation error.", "Pitch value not supported.", "", ""}},
        {2150, {99, 0, 0}, {"Null.", "", "", ""}},
        {237, {0, 0, 0}, {"Cannot allocate system: QOR and driver dlls not compatible.", "", "", ""}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.code);
        VgaErrorRecord record(nullptr);
        record.SetError(c.code, c.sub[0], c.sub[1], c.sub[2]);
        const Texts texts = FetchTexts(record);
        for (int k = 0; k < 4; ++k) {
            EXPECT_STREQ(c.texts[k], texts.t[k]) << "text " << k;
        }
    }
}

// The first argument picks the answer: 1 for the codes as 32-bit integers, 2 for the texts, 3 for
// the module name, which goes to the first address alone. An unknown kind such as 7 still returns
// 1 but writes nothing, so the return value does not confirm a result.
TEST(VgaErrorRecord, AnswersCodesModuleAndNothingElse) {
    VgaErrorRecord record(nullptr);
    record.SetError(224, 2, 0, 0);
    int32_t words[4] = {-1, -1, -1, -1};
    EXPECT_EQ(1, record.GetErrorInfo(1, &words[0], &words[1], &words[2], &words[3]));
    EXPECT_EQ(224, words[0]);
    EXPECT_EQ(2, words[1]);
    EXPECT_EQ(0, words[2]);
    EXPECT_EQ(0, words[3]);

    char module[128] = "unchanged";
    EXPECT_EQ(1, record.GetErrorInfo(3, module, nullptr, nullptr, nullptr));
    EXPECT_STREQ("VGA", module);

    char untouched[128] = "unchanged";
    EXPECT_EQ(1, record.GetErrorInfo(7, untouched, untouched, untouched, untouched));
    EXPECT_STREQ("unchanged", untouched);
    // Addresses of 0 receive nothing.
    EXPECT_EQ(1, record.GetErrorInfo(1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, record.GetErrorInfo(2, nullptr, nullptr, nullptr, nullptr));
}

// Each code from 199 to 914 gets a new record, because a reused one would keep its first error and
// the loop would test the same row over and over.
TEST(VgaErrorRecord, EveryRowFitsTheCallersBuffers) {
    for (long code = 199; code <= 914; ++code) {
        VgaErrorRecord record(nullptr);
        record.SetError(code, 1, 2, 3);
        const Texts texts = FetchTexts(record);
        for (int k = 0; k < 4; ++k) {
            EXPECT_LT(std::strlen(texts.t[k]), 128u) << code;
        }
    }
}

}  // namespace
