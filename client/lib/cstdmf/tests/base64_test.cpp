#include "cstdmf/base64.h"

#include "app_log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

using OVTest::AppLogCapture;

// A copy of `text` in a heap block of exactly its length, so that the
// sanitizer catches any read past its end.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view text) : bytes_(new char[text.size()]), size_(text.size())
    {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_;
};

std::string encode(std::string_view bytes)
{
    return Base64::encode(bytes.data(), bytes.size());
}

TEST(Base64Test, EncodesWithPadding)
{
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("abc"), "YWJj");
    EXPECT_EQ(encode("A"), "QQ==");
    EXPECT_EQ(encode("AB"), "QUI=");
    EXPECT_EQ(encode(std::string("\xFB\xFF\x00", 3)), "+/8A");
}

TEST(Base64Test, RoundTripsEveryLengthAndByte)
{
    std::mt19937 random(7);
    for (size_t length = 0; length < 70; ++length) {
        std::string bytes(length, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        const std::string text = encode(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);

        std::string decoded = "stale";
        EXPECT_TRUE(Base64::decodeToString(text, decoded));
        EXPECT_EQ(decoded, bytes);

        std::string buffer(text.size(), '\0');
        EXPECT_EQ(Base64::decode(text, buffer.data(), buffer.size()), static_cast<int32_t>(length));
        EXPECT_EQ(buffer.substr(0, length), bytes);
    }
}

TEST(Base64Test, DecodeToStringCases)
{
    struct Case {
        std::string_view text;
        bool ok;
        std::string_view out; // what `out` holds afterwards; it starts as "stale"
    };
    const Case cases[] = {
        {"QUI=", true, "AB"},           {"QQ==QUJD", true, "A"}, // nothing after a padded group counts
        {"QUI", false, "stale"},                                 // length not a multiple of 4: untouched
        {"QUJDR", false, "stale"},      {"Q!==", false, ""},     {"=QQQ", false, ""},
        {"QUJDQQ!=", false, "ABCA"}, // bytes before the bad character stay
        {"QUJD\nQUI=", false, "stale"}, {"QUJ\n", false, "AB"},  {"", true, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(Base64::decodeToString(ExactCopy(c.text).view(), out), c.ok) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(Base64Test, DecodeIntoABufferCases)
{
    struct Case {
        std::string_view text;
        int32_t result;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"QQ==", 1, "A"}, {"QUJD", 3, "ABC"}, {"QUI=QUJD", 2, "AB"},
        {"QUI", 2, "AB"},                                       // an unpadded final group still decodes
        {"QQ", 1, "A"},   {"QUJDQ", -1, ""},                    // a lone final character holds no byte
        {"Q!==", -1, ""}, {"==QQ", -1, ""},   {"QU=I", 1, "A"}, // decoding ends at the first padding
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        const int32_t result = Base64::decode(ExactCopy(c.text).view(), buffer, sizeof(buffer));
        EXPECT_EQ(result, c.result) << c.text;
        if (result > 0) {
            EXPECT_EQ(std::string_view(buffer, static_cast<size_t>(result)), c.bytes) << c.text;
        }
    }
}

TEST(Base64Test, DecodeRefusesADestinationShorterThanTheText)
{
    AppLogCapture log;
    char buffer[4] = {'x', 'x', 'x', 'x'};

    EXPECT_EQ(Base64::decode("QQ==", buffer, 4), 1);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_TRUE(log.records().empty());

    buffer[0] = 'x';
    EXPECT_EQ(Base64::decode("QQ==", buffer, 3), -1);
    EXPECT_EQ(buffer[0], 'x');
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "CStdMF");
    EXPECT_EQ(records[0].functionName, "Base64::decode");
    EXPECT_EQ(records[0].text, "Base64::decode - destination buffer not large enough\n");
}

TEST(Base64Test, EveryTruncatedPrefixIsReadWithinItsBounds)
{
    const std::string text = encode("The quick brown fox jumps");
    for (size_t length = 0; length <= text.size(); ++length) {
        const ExactCopy prefix(std::string_view(text).substr(0, length));
        std::string out;
        EXPECT_EQ(Base64::decodeToString(prefix.view(), out), length % 4 == 0) << length;
        char buffer[64];
        const int32_t result = Base64::decode(prefix.view(), buffer, sizeof(buffer));
        EXPECT_EQ(result < 0, length % 4 == 1) << length;
    }
}

} // namespace
