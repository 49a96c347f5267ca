#include "cstdmf/error_categories.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

TEST(ErrorCategoriesTest, EngineCategoryNamesItsCodes)
{
    const std::error_category& category = OV::OVErrorCodeCategory();
    EXPECT_STREQ(category.name(), "OVErrorCodeCategory");
    const std::pair<int, const char*> cases[] = {
        {0, "Unknown Error"},    {1, "Unknown Exception"}, {2, "Unknown error code"}, {3, "Generic Error"},
        {4, "Invalid Argument"}, {5, "Null Argument"},     {6, "Unknown Error"},      {-1, "Unknown Error"},
    };
    for (const auto& [code, message] : cases)
        EXPECT_EQ(category.message(code), message) << code;
}

TEST(ErrorCategoriesTest, FutureCategoryNamesItsCodes)
{
    const std::error_category& category = OV::future_category();
    EXPECT_STREQ(category.name(), "future");
    const std::pair<int, const char*> cases[] = {
        {0, "Broken promise"},
        {1, "Future already retrieved"},
        {2, "Promise already satisfied"},
        {3, "No associated state"},
        {4, "Unknown Error"},
        {-1, "Unknown Error"},
    };
    for (const auto& [code, message] : cases)
        EXPECT_EQ(category.message(code), message) << code;
}

TEST(ErrorCategoriesTest, CodesCompareByValueAndCategoryInstance)
{
    const std::error_code generic = OV::OVErrorCode::GenericError;
    EXPECT_EQ(generic, std::error_code(3, OV::OVErrorCodeCategory()));
    EXPECT_EQ(&generic.category(), &OV::OVErrorCodeCategory());
    EXPECT_EQ(generic.message(), "Generic Error");

    // Same value, other category: the futures' code 3 is another error, and so
    // is the standard library's own future category.
    EXPECT_NE(generic, std::error_code(OV::FutureErrorCode::NoState));
    EXPECT_NE(std::error_code(OV::FutureErrorCode::NoState), std::make_error_code(std::future_errc::no_state));
}

} // namespace
