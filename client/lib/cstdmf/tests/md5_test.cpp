#include "cstdmf/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string_view>

namespace {

MD5::Digest md5Of(std::string_view text)
{
    MD5::Digest digest;
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest.bytes.data(), &size, EVP_md5(), nullptr), 1);
    EXPECT_EQ(size, digest.bytes.size());
    return digest;
}

TEST(MD5DigestTest, PrintsEveryNibbleInUpperCase)
{
    EXPECT_EQ(MD5::Digest{}.toHex(), std::string(32, '0'));

    MD5::Digest digest;
    digest.bytes.fill(0xFF);
    digest.bytes[0] = 0x01;
    digest.bytes[1] = 0xAB;
    EXPECT_EQ(digest.toHex(), "01AB" + std::string(28, 'F'));
}

TEST(MD5DigestTest, MatchesTheRfc1321TestSuite)
{
    struct Case {
        std::string_view input;
        std::string_view hex;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5Of(c.input).toHex(), c.hex) << "input: " << c.input;
}

} // namespace
