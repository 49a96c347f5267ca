#include "resmgr/auto_config.h"

#include <algorithm>

#include "resmgr/ov_resource.h"

namespace {

// Made by the first registration and released once the values are filled,
// so that it exists exactly while values wait for their configuration.
std::vector<AutoConfig*>* registry = nullptr;

} // namespace

AutoConfig::AutoConfig()
{
    if (registry == nullptr)
        registry = new std::vector<AutoConfig*>;
    registry->push_back(this);
}

AutoConfig::~AutoConfig()
{
    if (registry == nullptr)
        return;
    std::erase(*registry, this);
    if (registry->empty()) {
        delete registry;
        registry = nullptr;
    }
}

bool AutoConfig::configureFromFile(std::string_view fileName)
{
    OVResource* resource = OVResource::instance();
    if (resource == nullptr || !resource->rootFileSystem ||
        resource->rootFileSystem->getFileType(fileName) == FileType::NotFound) {
        return false;
    }
    std::vector<BinaryPtr> copies;
    resource->fileSystemsManager->readFileFromAll(fileName, copies);
    std::vector<DataSectionPtr> roots;
    for (BinaryPtr& copy : copies) {
        if (DataSectionPtr root = DataSection::createAppropriateSection("root", std::move(copy), true, nullptr)) {
            roots.push_back(std::move(root));
        }
    }
    return configureAll(roots);
}

bool AutoConfig::configureAll(const std::vector<DataSectionPtr>& roots)
{
    if (registry == nullptr)
        return true;
    if (roots.empty())
        return false;
    for (AutoConfig* value : *registry) {
        for (auto root = roots.rbegin(); root != roots.rend(); ++root)
            value->configure(*root);
    }
    delete registry;
    registry = nullptr;
    return true;
}
