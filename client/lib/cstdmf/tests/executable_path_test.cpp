#include "cstdmf/executable_path.h"

#include "cstdmf/string_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ExecutablePath, NamesTheRunningProgram)
{
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string path = OVUtil::getExecutablePathW();
    EXPECT_EQ(path, expected);

    const std::string directory = expected.substr(0, expected.rfind('/') + 1);
    EXPECT_EQ(OVUtil::getExecutableDirectory(), directory);
    EXPECT_EQ(OVUtil::getExecutableName(), "cstdmf_tests");

    const OVUtil::ModuleNameParts parts = OVUtil::getModuleNameParts();
    std::u16string wideDirectory;
    ASSERT_TRUE(ov_utf8ToWideString(directory.substr(0, directory.size() - 1), wideDirectory));
    EXPECT_EQ(parts.directory, wideDirectory);
    EXPECT_EQ(parts.baseName, u"cstdmf_tests");
    EXPECT_EQ(OVUtil::getModuleNameParts().directory.data(), parts.directory.data()) << "decided once";
}

} // namespace
