// Loads arbitrary bytes as a space's graph file, with the built-in node types
// registered, and runs the graph for a few ticks after raising its start
// event: whatever the file holds, the load and the runtime stay inside their
// slots and nodes, and the sanitizers report nothing.

#include <cstdint>
#include <cstdlib>

#include "resmgr/xml_section.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
#include "visual_scripts_system/system.h"
#include "visual_scripts_system/visual_scripts_rw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        vs::init();
        return true;
    }();
    (void)registered;

    XMLSectionPtr root = XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(data, size)));
    if (!root) {
        return 0;
    }
    vs::System system;
    system.setGraph(vs::VisualScriptsRW::load(DataSectionPtr(root)));
    system.invoke("GameStart", {{"out", vs::Variant(vs::FlowType{})}});
    for (const auto& [name, node] : system.graph().eventNodes) {
        if (name != "GameStart") {
            system.invoke(name, {{"origin", vs::Variant(Vector3{1.f, 2.f, 3.f})},
                                 {"activated", vs::Variant(vs::FlowType{true})},
                                 {"deactivated", vs::Variant(vs::FlowType{false})}});
        }
    }
    for (int i = 0; i < 4; ++i) {
        system.tick(0.5f);
    }
    return 0;
}
