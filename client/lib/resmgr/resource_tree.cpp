#include "resmgr/resource_tree.h"

#include <atomic>

namespace ResourceTree {
namespace {

std::atomic<OpenFunction> openFunction{nullptr};
std::atomic<RootFunction> rootFunction{nullptr};

} // namespace

void install(OpenFunction open, RootFunction root)
{
    openFunction.store(open);
    rootFunction.store(root);
}

void uninstall()
{
    install(nullptr, nullptr);
}

DataSectionPtr openSection(std::string_view path)
{
    OpenFunction open = openFunction.load();
    return open != nullptr ? open(path) : DataSectionPtr();
}

DataSectionPtr rootSection()
{
    RootFunction root = rootFunction.load();
    return root != nullptr ? root() : DataSectionPtr();
}

} // namespace ResourceTree
