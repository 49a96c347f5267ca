#pragma once

#include <string_view>

#include "resmgr/data_section.h"

// The resource tree as sections see it when they move themselves to a
// resource path (save-as names). The resource manager installs it when it
// starts and clears it when it stops; until then nothing resolves.
namespace ResourceTree {

// Opens a resource path (loaded sections first, then the tree), no creation.
using OpenFunction = DataSectionPtr (*)(std::string_view path);
// The root section of the tree, possibly null.
using RootFunction = DataSectionPtr (*)();

void install(OpenFunction open, RootFunction root);
void uninstall();

DataSectionPtr openSection(std::string_view path);
DataSectionPtr rootSection();

} // namespace ResourceTree
