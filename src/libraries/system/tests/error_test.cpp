#include "system/error.h"

#include <gtest/gtest.h>

#include "winerror/win_error.h"

namespace Err {
namespace {

struct KnownFolders_traits {
    using Parent = Error2;
    static constexpr const char* word = "KnownPaths";
};
struct KnownFoldersFailed_traits {
    using Parent = GenericError<KnownFolders_traits>;
    static constexpr const char* word = "Failed";
};
using KnownFoldersFailed = GenericError<KnownFoldersFailed_traits>;

TEST(ErrorTest, Error2TextIsTheNameThenTheMessage)
{
    EXPECT_STREQ(Error2("").what(), "[Error]");
    EXPECT_STREQ(Error2("m").what(), "[Error] m: ");
    EXPECT_EQ(Error2("m").fullName(), "Error");
    EXPECT_STREQ(Error2(std::runtime_error("boom"), "m").what(), "[Error] m: \r\n+ [std::exception] boom");
    EXPECT_EQ(Error2(std::runtime_error("boom"), "m").fullName(), "Error+std::exception");
    EXPECT_EQ(Error2(std::shared_ptr<Error>(), "m").fullName(), "Error");
}

TEST(ErrorTest, FamilyErrorWrapsASystemError)
{
    const KnownFoldersFailed error(makeSystemError(5, ""), "m");
    EXPECT_EQ(error.name(), "Error.KnownPaths.Failed");
    EXPECT_STREQ(error.what(), "[Error.KnownPaths.Failed] m: \r\n+ [Error.System.AccessDenied] Permission denied (5)");
    EXPECT_EQ(error.fullName(), "Error.KnownPaths.Failed+Error.System.AccessDenied");
}

TEST(ErrorTest, SystemErrorsTakeTheirKindFromTheCode)
{
    struct Case {
        uint32_t code;
        const char* name;
    };
    for (const Case& c : {Case{5, "Error.System.AccessDenied"}, Case{32, "Error.System.AccessDenied"},
                          Case{1392, "Error.System.AccessDenied"}, Case{1393, "Error.System.AccessDenied"},
                          Case{2, "Error.System.FileNotFound"}, Case{3, "Error.System.FileNotFound"},
                          Case{112, "Error.System.OutOfDiskSpace"}, Case{1223, "Error.System.Cancelled"},
                          Case{740, "Error.System.ElevationRequired"}, Case{87, "Error.System"}}) {
        const auto error = makeSystemError(c.code, "");
        EXPECT_EQ(error->name(), c.name) << c.code;
        EXPECT_EQ(error->fullName(), c.name) << c.code;
    }
    EXPECT_STREQ(makeSystemError(234, "")->what(), "[Error.System] (234)"); // no system text
    WinError::setLastError(2);
    EXPECT_EQ(makeLastSystemError()->name(), "Error.System.FileNotFound");
}

TEST(ErrorTest, CategoryTextsAndConditions)
{
    const auto& category = details::errCategory();
    EXPECT_STREQ(category.name(), "Error.Error.Category");
    EXPECT_EQ(category.message(16008), "unknown core error");
    EXPECT_EQ(category.message(16002), "access denied");
    EXPECT_EQ(category.message(16001), "");
    EXPECT_EQ(category.message(5), "Permission denied");
    EXPECT_EQ(category.default_error_condition(5), std::error_condition(1, category));
    EXPECT_EQ(category.default_error_condition(16013), std::error_condition(4, category));
    EXPECT_EQ(category.default_error_condition(32), std::error_condition(32, std::system_category()));
    EXPECT_TRUE(category.equivalent(std::error_code(87, category), 6));
    EXPECT_FALSE(category.equivalent(std::error_code(87, std::system_category()), 6));
    EXPECT_STREQ(Error("m", 16002, category).what(), "m: access denied");
    EXPECT_STREQ(Error("", 16002, category).what(), "access denied");
}

TEST(ErrorTest, CloneAndRaiseKeepTheMostDerivedClass)
{
    try {
        makeSystemError(2, "gone")->raise();
    } catch (const Error& caught) {
        const std::shared_ptr<Error> copy = caught.clone();
        EXPECT_THROW(copy->raise(), SpecificSystemError<System::FileNotFound_t>);
    }
    using Flagged = GenericErrorEx<KnownFoldersFailed_traits, struct Tag, long>;
    try {
        Flagged("m", 42).raise();
    } catch (const Flagged& caught) {
        EXPECT_EQ(caught.value(), 42);
        EXPECT_EQ(caught.name(), "Error.KnownPaths.Failed");
        auto copy = caught.clone();
        EXPECT_THROW(copy->raise(), Flagged);
    }
}

TEST(ErrorTest, InvalidWideTextConvertsToAPlaceholder)
{
    EXPECT_EQ(toUtf8(u"name \u00e9"), "name \xc3\xa9");
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "(invalid string)");
}

} // namespace
} // namespace Err
