#pragma once

// A definition tree of a test's own below the mounted resource root: the
// list files, definition folders and extensions are written for the test
// and removed (and purged from the loaded sections) after it.

#include <filesystem>
#include <fstream>
#include <string>

#include "entitydef/tests/script_harness.h"
#include "resmgr/binary_block.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

namespace TypeTest {

class DefinitionTree {
public:
    DefinitionTree() { clear(); }
    ~DefinitionTree() { clear(); }
    DefinitionTree(const DefinitionTree&) = delete;
    DefinitionTree& operator=(const DefinitionTree&) = delete;

    // `path` below "scripts/".
    void write(const std::string& path, const std::string& content) const
    {
        const std::filesystem::path file = scripts() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
        OVResource::purgeAll();
    }

    // An entity definition "scripts/entity_defs/<name>.def" with the body
    // inside its root.
    void entity(const std::string& name, const std::string& body) const
    {
        write("entity_defs/" + name + ".def", "<root>" + body + "</root>");
    }

private:
    static std::filesystem::path scripts() { return std::filesystem::path(EntityDefTest::resourceRoot()) / "scripts"; }

    static void clear()
    {
        const std::filesystem::path root = scripts();
        for (const char* entry : {"entities.xml", "spaces.xml", "components.xml", "space_defs", "service_defs",
                                  "event_topics", "component_defs", "extensions", "client", "entity_defs/interfaces",
                                  "user_data_objects.xml", "user_data_object_defs"}) {
            std::filesystem::remove_all(root / entry);
        }
        if (std::filesystem::exists(root / "entity_defs")) {
            for (const auto& file : std::filesystem::directory_iterator(root / "entity_defs")) {
                if (file.path().filename() != "alias.xml") {
                    std::filesystem::remove_all(file.path());
                }
            }
        }
        OVResource::purgeAll();
    }
};

inline DataSectionPtr xmlSection(const std::string& xml)
{
    return XMLSection::createFromBinary(std::string(), new BinaryBlock(xml.data(), xml.size()));
}

} // namespace TypeTest
