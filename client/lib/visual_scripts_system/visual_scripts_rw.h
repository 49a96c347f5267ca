#pragma once

// Reads a space's visual-script graph file, "<space path>visual_scripts.xml".
// Tolerant: every entry that cannot be understood is logged under
// "VisualScripts:LoadSave" and skipped, and the rest loads. Runs on the
// space-loading thread; the graph it returns is seen by nobody else until the
// main thread takes it over.

#include <string_view>

#include "resmgr/data_section.h"
#include "visual_scripts_system/graph.h"

namespace vs {

class VisualScriptsRW {
public:
    // No file: an empty graph, nothing logged.
    static Graph load(std::string_view path);
    // The same from the file's root section (null: an empty graph).
    static Graph load(const DataSectionPtr& root);
};

} // namespace vs
