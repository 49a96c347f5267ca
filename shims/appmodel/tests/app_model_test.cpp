#include "appmodel/app_model.h"

#include <gtest/gtest.h>

namespace {

TEST(AppModelTest, ThePackageNameFitsOrSaysWhatItNeeds)
{
    char16_t buffer[8] = {};
    uint32_t length = 8;
    EXPECT_EQ(AppModel::GetCurrentPackageFullName(&length, buffer), AppModel::kNoPackage);

    AppModel::testing::setPackageName(u"Pkg_1.0");
    EXPECT_EQ(AppModel::GetCurrentPackageFullName(&length, buffer), AppModel::kSuccess);
    EXPECT_EQ(std::u16string(buffer), u"Pkg_1.0");
    EXPECT_EQ(length, 8u);

    AppModel::testing::setPackageName(u"Pkg_1.0.0");
    length = 8;
    EXPECT_EQ(AppModel::GetCurrentPackageFullName(&length, buffer), AppModel::kInsufficientBuffer);
    EXPECT_EQ(length, 10u);

    AppModel::testing::setResult(5);
    EXPECT_EQ(AppModel::GetCurrentPackageFullName(&length, buffer), 5u);
    AppModel::testing::setResult(std::nullopt);
    AppModel::testing::setPackageName(std::nullopt);
}

} // namespace
