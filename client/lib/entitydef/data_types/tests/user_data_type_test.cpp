#include "entitydef/data_types/user_data_type.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/md5_calculator.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

OV::DataTypePtr userType(const char* implementedBy, const char* defaultText = nullptr)
{
    DataSectionPtr section = TypeTest::typeSection("USER_TYPE", defaultText);
    if (implementedBy != nullptr) {
        section->newSection("implementedBy")->setString(implementedBy);
    }
    return OV::DataType::buildDataType(section);
}

// The script calls made since the last look.
std::string calls()
{
    const std::string made = eval("__import__('Crew').calls");
    EntityDefTest::value("__import__('Crew').calls.__delslice__(0, 1000)");
    return made;
}

TEST(UserDataType, ImplementedByNamesAModuleAndAnObject)
{
    const OV::DataTypePtr type = userType("game.types.Colour");
    ASSERT_TRUE(type);
    const auto& user = static_cast<const OV::UserDataType&>(*type);
    EXPECT_EQ(user.moduleName(), "game.types");
    EXPECT_EQ(user.instanceName(), "Colour");
    EXPECT_EQ(userType("Crew.roster")->typeName(), "USER_TYPE by Crew.roster");

    ScopedCapture capture;
    EXPECT_FALSE(userType(nullptr));
    EXPECT_FALSE(userType("Colour"));
    EXPECT_EQ(capture.matching("UserMetaDataType::getType: implementedBy is not specified.\n").size(), 1u);
    EXPECT_EQ(capture.matching("UserMetaDataType::getType: Invalid implementedBy Colour - must contain a '.'").size(),
              1u);
}

TEST(UserDataType, AcceptsAnyValueOnceItsObjectImports)
{
    EXPECT_TRUE(userType("Crew.roster")->isSameType(EntityDefTest::value("None")));
    EXPECT_TRUE(userType("Crew.roster")->isSameType(EntityDefTest::value("5")));

    ScopedCapture capture;
    const OV::DataTypePtr missing = userType("NoSuchModule.thing");
    EXPECT_FALSE(missing->isSameType(EntityDefTest::value("5")));
    EXPECT_FALSE(missing->isSameType(EntityDefTest::value("None")));
    EXPECT_EQ(capture.matching("UserDataType::pObject: Unable to import NoSuchModule\n").size(), 1u)
        << "a failed import is not retried";
    EXPECT_FALSE(userType("Crew.absent")->isSameType(EntityDefTest::value("5")));
    EXPECT_EQ(capture.matching("UserDataType::pObject: Unable to import absent from Crew\n").size(), 1u);
    calls();
}

TEST(UserDataType, AValueIsTheOneByteStringItsObjectMakes)
{
    const OV::DataTypePtr type = userType("Crew.roster");
    EXPECT_EQ(TypeTest::written(*type, "'x' * 254"), "\xFE" + std::string(254, 'x'));
    EXPECT_EQ(TypeTest::written(*type, "'x' * 255"), "\xFF\xFF\x00\x00"s + std::string(255, 'x'));
    EXPECT_EQ(repr(TypeTest::read(*type,
                                  "\x03"
                                  "a\0b"s)),
              "'a\\x00b'");
    EXPECT_EQ(calls(), "['addToStream', 'addToStream', 'createFromStream']");

    ScopedCapture capture;
    bool ok = true;
    EXPECT_EQ(TypeTest::written(*type, "u'abc'", &ok), "\x00"s);
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.matching("UserDataType::addObjectToStream: (Crew,roster) Script call did not return a string.\n")
                  .size(),
              1u);
    EXPECT_FALSE(TypeTest::read(*type,
                                "\x05"
                                "ab"));
    EXPECT_EQ(
        capture.matching("UserDataType::createObjectFromStream: Not enough data on stream to read value\n").size(), 1u);
    EXPECT_EQ(calls(), "['addToStream']") << "a short stream never reaches the object";
}

TEST(UserDataType, DefaultsComeFromTheSectionOrFromTheObject)
{
    calls();
    OV::ScriptDataSink fromObject;
    ASSERT_TRUE(userType("Crew.roster")->getDefaultValue(fromObject));
    EXPECT_EQ(repr(fromObject.result()), "'crew'");
    EXPECT_EQ(calls(), "['defaultValue']");

    OV::ScriptDataSink fromSection;
    ASSERT_TRUE(userType("Crew.roster", "given")->getDefaultValue(fromSection));
    EXPECT_EQ(repr(fromSection.result()), "'given'");
    EXPECT_EQ(calls(), "['createFromSection']");

    EXPECT_EQ(userType("Crew.roster", "a"), userType("Crew.roster", "a"));
    EXPECT_NE(userType("Crew.roster", "a"), userType("Crew.roster", "b"));
    EXPECT_NE(userType("Crew.roster"), userType("Crew.roster", "a"));
}

TEST(UserDataType, SectionConversionsUseTheOptionalFunctionsWhenThereAreAny)
{
    calls();
    DataSectionPtr section(new XMLSection(std::string("value")));
    section->setString("abc");
    MemoryOStream plain;
    ASSERT_TRUE(userType("Crew.roster")->fromSectionToStream(section, plain, false));
    EXPECT_EQ(TypeTest::bytesOf(plain),
              "\x03"
              "abc");
    EXPECT_EQ(calls(), "['createFromSection', 'addToStream']");

    MemoryOStream converted;
    ASSERT_TRUE(userType("Crew.converting")->fromSectionToStream(section, converted, false));
    EXPECT_EQ(TypeTest::bytesOf(converted),
              "\x03"
              "ABC");
    DataSectionPtr target(new XMLSection(std::string("value")));
    ASSERT_TRUE(userType("Crew.converting")->fromStreamToSection(converted, target, false));
    EXPECT_EQ(target->asString(), "abc");
    EXPECT_EQ(calls(), "['fromSectionToStream', 'fromStreamToSection']");
}

TEST(UserDataType, FeedsItsNamesToTheDigest)
{
    OV::MD5Calculator md5;
    userType("Crew.roster")->addToMD5(md5, "t");
    OV::MD5State expected;
    expected.append("User\0Crewroster", 15);
    EXPECT_EQ(md5.md5().finish(), expected.finish());
}

} // namespace
