#include "eos/eos_sdk.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(EosSdkTest, WithoutAKitTheSdkDoesNotStart)
{
    eos::installKit(nullptr);
    const EOS_InitializeOptions options{4, nullptr, nullptr, nullptr, "seaclient", "0.0.1"};
    EXPECT_EQ(std::string(EOS_EResult_ToString(EOS_Initialize(&options))), "EOS_NotConfigured");
    EXPECT_EQ(EOS_Platform_Create(nullptr), nullptr);
    EXPECT_EQ(EOS_Platform_GetAuthInterface(nullptr), nullptr);
    EOS_Auth_Token* token = nullptr;
    EXPECT_NE(EOS_Auth_CopyUserAuthToken(nullptr, nullptr, nullptr, &token), EOS_Success);
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(std::string(EOS_EResult_ToString(12345)), "EOS_UnknownResult");
}

} // namespace
