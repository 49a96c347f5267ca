#include "entitydef/base_user_data_object_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;

class TestDescription final : public OV::BaseUserDataObjectDescription {
public:
    bool parseProperties(DataSectionPtr section) override
    {
        if (!section) {
            return true;
        }
        for (DataSectionPtr child : *section) {
            OV::DataDescription property;
            if (!property.parse(child, name(), nullptr, OV::DataDescription::kNoFlags)) {
                return false;
            }
            addProperty(std::move(property));
        }
        return true;
    }
    std::string definitionsDir() const override { return "scripts/test_defs"; }
};

void writeDefinition(const std::string& path, const std::string& content)
{
    const std::filesystem::path file =
        std::filesystem::path(EntityDefTest::resourceRoot()) / "scripts/test_defs" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

TEST(BaseUserDataObjectDescription, ReadsParentsThenInterfacesThenItsOwnProperties)
{
    writeDefinition("Grand.def", "<root><Properties><a><Type> INT8 </Type></a></Properties></root>");
    writeDefinition("Parent.def",
                    "<root><Parent> Grand </Parent><Properties><b><Type> INT8 </Type></b></Properties></root>");
    writeDefinition("Child.def",
                    "<root><Parent> Parent </Parent><Implements><Interface> Missing </Interface>"
                    "<Interface> Named </Interface></Implements><Properties><c><Type> STRING </Type></c>"
                    "<a><Type> INT16 </Type></a></Properties></root>");
    writeDefinition("interfaces/Named.def",
                    "<root><Properties><p><Type> PYTHON <Default> 5 </Default></Type></p></Properties></root>");

    ScopedCapture capture;
    TestDescription description;
    EXPECT_FALSE(description.parse("Child", nullptr)) << "a missing interface fails the parse";
    EXPECT_EQ(
        capture.matching("BaseUserDataObjectDescription::parseImplements: Failed parsing interface Missing\n").size(),
        1u);
    EXPECT_EQ(description.name(), "Child");
    std::string names;
    for (const OV::DataDescription& property : description.properties()) {
        names += property.name() + ":" + property.ownerName() + " ";
    }
    EXPECT_EQ(names, "a:Child b:Parent p:Child c:Child ");
    EXPECT_EQ(description.findProperty("a")->dataType()->typeName(), "INT16");
    EXPECT_EQ(description.findProperty("ab"), nullptr);
    EXPECT_EQ(description.findProperty(""), nullptr);

    const std::string values = "<values><p> 1 + </p><b> 7 </b></values>";
    DataSectionPtr section = XMLSection::createFromBinary(std::string(), new BinaryBlock(values.data(), values.size()));
    ScriptObject dictionary = EntityDefTest::value("{}");
    description.addToDictionary(section, dictionary);
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "filled", dictionary.get());
    EXPECT_EQ(EntityDefTest::eval("sorted(filled.items())"), "[('a', 0), ('b', 7), ('c', ''), ('p', 5)]")
        << "p keeps its initial value when its text does not convert";

    EXPECT_FALSE(TestDescription().parse("Nowhere", nullptr));
    EXPECT_EQ(
        capture.matching("BaseUserDataObjectDescription::parse: Could not open scripts/test_defs/Nowhere.def\n").size(),
        1u);
}

} // namespace
