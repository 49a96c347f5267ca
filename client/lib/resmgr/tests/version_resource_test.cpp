#include "resmgr/version_resource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;
using Translation = VersionResource::Translation;

// The version strings are fixed once per process: each case runs in a child.
#define IN_CHILD(body)                                             \
    EXPECT_EXIT(                                                   \
        {                                                          \
            ::dup2(STDERR_FILENO, STDOUT_FILENO);                  \
            body std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                         \
        ::testing::ExitedWithCode(0), "")

std::unique_ptr<VersionResource> twoLanguages()
{
    auto resource = std::make_unique<VersionResource>();
    resource->translations = std::vector<Translation>{{0x0409, 0x04B0}, {0x0419, 0x04E3}};
    resource->strings["\\StringFileInfo\\040904b0\\ProductVersion"] = "1.0 en";
    resource->strings["\\StringFileInfo\\041904e3\\ProductVersion"] = "1.0 ru";
    resource->strings["\\StringFileInfo\\041904e3\\FileVersion"] = "2.0 ru";
    return resource;
}

std::unique_ptr<VersionResource> withoutTranslations()
{
    auto resource = std::make_unique<VersionResource>();
    resource->strings["\\StringFileInfo\\040904b0\\ProductVersion"] = "unreachable";
    return resource;
}

std::unique_ptr<VersionResource> none()
{
    return nullptr;
}

TEST(VersionResourceTest, LanguageOfTheThreadElseTheFirst)
{
    const std::vector<Translation> translations{{0x0409, 0x04B0}, {0x0419, 0x04E3}};
    EXPECT_EQ(VersionResource::chooseLanguage(translations, 0x0419), "041904e3");
    EXPECT_EQ(VersionResource::chooseLanguage(translations, 0x0407), "040904b0");
    EXPECT_EQ(VersionResource::chooseLanguage({}, 0x0409), "");
}

TEST(VersionResourceTest, TheProgramsTable)
{
    IN_CHILD({
        TempDir res;
        OVResource::init(res.path().string(), false);
        EXPECT_EQ(OVResource::productVersion(), "0.1.0.0");
        EXPECT_EQ(OVResource::fileVersion(), "0.1.0.0");
        EXPECT_EQ(OVResource::productName(), "seaclient");
        EXPECT_EQ(OVResource::companyName(), "seaclient");
        ScopedCapture capture;
        EXPECT_EQ(OVResource::getAppVersionString("Comments"), "");
        EXPECT_TRUE(loggedOnce(capture, "OVResource: VerQueryValue failed for '\\StringFileInfo\\040904b0\\Comments'\n",
                               Logging::Level::Info));
        OVResource::fini();
    });
}

TEST(VersionResourceTest, TheThreadsLanguageChoosesTheTranslation)
{
    IN_CHILD({
        VersionResource::setSourceForTesting(twoLanguages);
        VersionResource::setThreadLanguageForTesting(0x0419);
        TempDir res;
        OVResource::init(res.path().string(), false);
        EXPECT_EQ(OVResource::productVersion(), "1.0 ru");
        EXPECT_EQ(OVResource::fileVersion(), "2.0 ru");
        OVResource::fini();
    });
    IN_CHILD({
        VersionResource::setSourceForTesting(twoLanguages);
        VersionResource::setThreadLanguageForTesting(0x0407);
        TempDir res;
        OVResource::init(res.path().string(), false);
        EXPECT_EQ(OVResource::productVersion(), "1.0 en");
        OVResource::fini();
    });
}

TEST(VersionResourceTest, WithoutTranslationsEveryStringIsEmpty)
{
    IN_CHILD({
        VersionResource::setSourceForTesting(withoutTranslations);
        TempDir res;
        OVResource::init(res.path().string(), false);
        ScopedCapture capture;
        EXPECT_EQ(OVResource::productVersion(), "");
        EXPECT_EQ(OVResource::getAppVersionString("FileVersion"), "");
        EXPECT_TRUE(loggedOnce(capture, "OVResource: VerQueryValue failed for translations\n", Logging::Level::Info));
        OVResource::fini();
    });
}

TEST(VersionResourceTest, AProgramWithoutAVersionResource)
{
    IN_CHILD({
        VersionResource::setSourceForTesting(none);
        TempDir res;
        ScopedCapture capture;
        OVResource::init(res.path().string(), false);
        EXPECT_EQ(OVResource::instance()->versionData, nullptr);
        EXPECT_TRUE(loggedOnce(capture, "OVResource::initVersionData: GetFileVersionInfoSize failed: 0x00000715\n",
                               Logging::Level::Info));
        EXPECT_EQ(OVResource::productVersion(), "");
        OVResource::fini();
    });
}

TEST(VersionResourceTest, AskedBeforeTheVersionDataIsReadStaysEmpty)
{
    IN_CHILD({
        OVResource early;
        EXPECT_EQ(OVResource::productVersion(), "");
        TempDir res;
        OVResource::init(res.path().string(), false);
        EXPECT_EQ(OVResource::fileVersion(), "");
        OVResource::fini();
    });
}

} // namespace
