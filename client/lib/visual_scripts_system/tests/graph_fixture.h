#pragma once

// A resource tree of the test's own, mounted as the resource manager's only
// path, where graph files are written and loaded as a space would load them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/data_section_census.h"
#include "resmgr/ov_resource.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
#include "visual_scripts_system/visual_scripts_rw.h"

namespace vs::testing {

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vs::init();
        OVResource::init(dir_.path().string(), false);
    }
    void TearDown() override
    {
        DSCStuff::deleteInstance();
        OVResource::fini();
    }

    // Loads `body` as the graph file of the space "spaces/test/".
    Graph load(const std::string& body)
    {
        dir_.write("spaces/test/visual_scripts.xml", "<root>" + body + "</root>");
        return VisualScriptsRW::load("spaces/test/");
    }

    // What was logged under the category, in order.
    std::vector<std::string> logged(Logging::testing::ScopedCapture& capture, const std::string& category)
    {
        std::vector<std::string> texts;
        for (const auto& record : capture.records()) {
            if (record.category == category) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    OVTest::TempDir dir_;
};

// A node entry of a graph file.
inline std::string node(const std::string& type, int id, const std::string& extra = {})
{
    return "<" + type + "><id>" + std::to_string(id) + "</id>" + extra + "</" + type + ">";
}

inline std::string connection(int outId, int outSlot, int inId, int inSlot)
{
    return "<c><outId>" + std::to_string(outId) + "</outId><outSlotIndex>" + std::to_string(outSlot) +
           "</outSlotIndex><inId>" + std::to_string(inId) + "</inId><inSlotIndex>" + std::to_string(inSlot) +
           "</inSlotIndex></c>";
}

} // namespace vs::testing
