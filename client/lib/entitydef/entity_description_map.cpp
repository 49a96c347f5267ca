#include "entitydef/entity_description_map.h"

#include <algorithm>
#include <set>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "entitydef/feature_extension_map.h"
#include "entitydef/message_id_ranges.h"
#include "resmgr/ov_resource.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

// A list child's tag less a trailing ".def" or ".xml".
std::string typeNameOf(const DataSectionPtr& child)
{
    std::string name = child->sectionName();
    for (const char* suffix : {".def", ".xml"}) {
        const size_t length = 4;
        if (name.size() >= length && name.compare(name.size() - length, length, suffix) == 0) {
            name.resize(name.size() - length);
            break;
        }
    }
    return name;
}

size_t childCount(const DataSectionPtr& section)
{
    return section ? size_t(section->countChildren()) : 0;
}

constexpr uint32_t idsOf(const std::pair<int, int>& range)
{
    return uint32_t(range.second - range.first + 1);
}

// Reads one component definition file into the map; false (logged) when it
// is missing or malformed, true also when it is skipped for this process.
bool addComponentDefinition(const std::string& path, const std::string& componentName, const std::string& processName,
                            std::multimap<std::string, std::pair<std::string, DataSectionPtr>>& map)
{
    DataSectionPtr section = OVResource::openSection(path);
    if (!section) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescriptionMap::createEntityTypeToComponentSectionsMap: Component definition file %s not "
                "found.",
                path);
        return false;
    }
    DataSectionPtr processes = section->findChild("ofOVComponent");
    if (!processes) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescriptionMap::createEntityTypeToComponentSectionsMap: no <ofOVComponent> section found in "
                "component %s.\n",
                path);
        return false;
    }
    if (!processName.empty() && !processes->findChild(processName)) {
        return true;
    }
    if (DataSectionPtr entities = section->findChild("ofEntity")) {
        for (DataSectionPtr entity : *entities) {
            map.emplace(entity->sectionName(), std::make_pair(componentName, section));
        }
    }
    return true;
}

} // namespace

const EntityDescription& EntityDescriptionMap::entityDescription(uint32_t id) const
{
    if (id >= descriptions_.size()) {
        MF_EXIT("invalid entity type id index");
    }
    return *descriptions_[id];
}

bool EntityDescriptionMap::parse(DataSectionPtr listSection, const std::string& processName)
{
    if (!listSection) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "EntityDescriptionMap::parse: pSection is NULL\n");
        return false;
    }
    DataSectionPtr spaces = OVResource::openSection("scripts/spaces.xml");
    DataSectionPtr components = OVResource::openSection("scripts/components.xml");
    descriptions_.reserve(descriptions_.size() + calculateEntitiesSize(listSection) + childCount(spaces));

    bool result = true;
    if (spaces && !parseSpaces(spaces)) {
        result = false;
    }
    FeatureExtensionMap extensions;
    if (!extensions.parse()) {
        result = false;
    }
    ComponentSections componentSections;
    if (!createEntityTypeToComponentSectionsMap(components, extensions, processName, componentSections)) {
        componentSections.clear();
        result = false;
    }
    if (!parseEntities(listSection, componentSections, std::string())) {
        result = false;
    }
    for (const auto& [featureName, extension] : extensions.extensions()) {
        DataSectionPtr file = OVResource::openSection(extension.extensionFile);
        if (!file) {
            continue;
        }
        if (DataSectionPtr entities = file->findChild("Entities")) {
            if (!parseEntities(entities, componentSections, extension.folder)) {
                result = false;
            }
        }
    }

    for (const auto& description : descriptions_) {
        maxExposedClientMethodCount_ =
            std::max(maxExposedClientMethodCount_, uint32_t(description->clientMethods().exposedSize()));
        maxExposedBaseMethodCount_ = std::max(maxExposedBaseMethodCount_, description->exposedBaseMethodCount());
        maxExposedCellMethodCount_ = std::max(maxExposedCellMethodCount_, description->exposedCellMethodCount());
    }
    for (const auto& description : descriptions_) {
        description->setExposedMsgIDs(int(maxExposedClientMethodCount_), int(maxExposedBaseMethodCount_),
                                      int(maxExposedCellMethodCount_));
    }

    if (result) {
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "Highest exposed counts:\n");
        const uint32_t propertyIds = idsOf(MessageIdRanges::kClientProperties);
        const uint32_t clientIds = idsOf(MessageIdRanges::kClientMethods);
        const uint32_t baseIds = idsOf(MessageIdRanges::kBaseMethods);
        const uint32_t cellIds = idsOf(MessageIdRanges::kCellMethods);
        const bool checks[] = {
            checkCount("client top-level property", &EntityDescription::clientServerPropertyCount, propertyIds, 256),
            checkCount("client method", &EntityDescription::clientMethodCount, clientIds, clientIds * 256),
            checkCount("base method", &EntityDescription::exposedBaseMethodCount, baseIds, baseIds * 256),
            checkCount("cell method", &EntityDescription::exposedCellMethodCount, cellIds, cellIds * 256),
        };
        result = std::all_of(std::begin(checks), std::end(checks), [](bool ok) { return ok; });
        for (const auto& description : descriptions_) {
            description->setOwnerClientIndex(description->clientIndex());
        }
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "\n");
    }
    return result;
}

bool EntityDescriptionMap::checkCount(const char* label, uint32_t (EntityDescription::*count)() const,
                                      uint32_t efficient, uint32_t limit) const
{
    if (descriptions_.empty()) {
        return true;
    }
    const EntityDescription* largest = nullptr;
    uint32_t largestCount = 0;
    for (uint32_t id = 0; id < descriptions_.size(); ++id) {
        const EntityDescription& description = entityDescription(id);
        const uint32_t value = (description.*count)();
        if (largest == nullptr || value > largestCount) {
            largest = &description;
            largestCount = value;
        }
    }
    if (largestCount > limit) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescriptionMap::checkCount: %s exposed %s count of %d is more than allowed (%d)\n",
                largest->name(), label, int(largestCount), int(limit));
        return false;
    }
    OV_LOGF(Logging::Level::Info, kCategory, "\t%s: %s count = %d. Efficient to %d (limit is %d)\n", largest->name(),
            label, int(largestCount), int(efficient), int(limit));
    return true;
}

size_t EntityDescriptionMap::calculateEntitiesSize(const DataSectionPtr& listSection)
{
    if (DataSectionPtr clientServer = listSection->findChild("ClientServerEntities")) {
        return childCount(clientServer) + childCount(listSection->findChild("ServerOnlyEntities"));
    }
    OV_LOG_TEXT(Logging::Level::Debug, kCategory,
                "EntityDescriptionMap::calculateEntitiesSize: scripts/entities.xml doesn't have a "
                "<ClientServerEntities> section. Reverting to old-style parsing where server-only entities types were "
                "detected by non-existence of client Python script file.\n");
    return childCount(listSection);
}

bool EntityDescriptionMap::parseSpaces(const DataSectionPtr& spaces)
{
    const SpaceDescriptionHasPythonScript decider;
    return parseSection(spaces, ComponentSections(), std::string(), EntityDescription::kSpace, decider,
                        "EntityDescriptionMap::parseSpaces: Failed to load or parse def for space");
}

bool EntityDescriptionMap::createEntityTypeToComponentSectionsMap(const DataSectionPtr& components,
                                                                  const FeatureExtensionMap& extensions,
                                                                  const std::string& processName,
                                                                  ComponentSections& map)
{
    bool ok = true;
    if (components) {
        for (DataSectionPtr child : *components) {
            const std::string name = child->sectionName();
            ok = addComponentDefinition("scripts/component_defs/" + name + ".def", name, processName, map) && ok;
        }
    }
    for (const auto& [featureName, extension] : extensions.extensions()) {
        for (const std::string& name : extension.componentNames) {
            ok =
                addComponentDefinition(extension.folder + "/component_defs/" + name + ".def", name, processName, map) &&
                ok;
        }
    }
    if (!ok) {
        return false;
    }
    for (const auto& [featureName, extension] : extensions.extensions()) {
        DataSectionPtr file = OVResource::openSection(extension.extensionFile);
        if (!file) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityDescriptionMap::createEntityTypeToComponentSectionsMap: couldn't open %s.",
                    extension.extensionFile);
            return false;
        }
        DataSectionPtr external = file->findChild("ExternalComponents");
        if (!external) {
            continue;
        }
        for (DataSectionPtr component : *external) {
            DataSectionPtr entities = component->findChild("ofEntity");
            if (!entities) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "EntityDescriptionMap::createEntityTypeToComponentSectionsMap: no <ofEntity> section found in "
                        "external component %s, file %s.",
                        component->sectionName(), extension.extensionFile);
                return false;
            }
            for (DataSectionPtr entity : *entities) {
                map.emplace(entity->sectionName(), std::make_pair(component->sectionName(), component));
            }
        }
    }
    return true;
}

bool EntityDescriptionMap::parseEntities(const DataSectionPtr& list, const ComponentSections& components,
                                         const std::string& folder)
{
    if (DataSectionPtr clientServer = list->findChild("ClientServerEntities")) {
        const EntityDescriptionHasClientScript withClient(folder, true);
        const bool clientOk =
            parseSection(clientServer, components, folder, EntityDescription::kEntityType, withClient,
                         "EntityDescriptionMap::parseEntities: Failed to load or parse def for entity type");
        bool serverOk = true;
        if (DataSectionPtr serverOnly = list->findChild("ServerOnlyEntities")) {
            const EntityDescriptionHasClientScript withoutClient(folder, false);
            serverOk = parseSection(serverOnly, components, folder, EntityDescription::kEntityType, withoutClient,
                                    "EntityDescriptionMap::parseEntities Failed to load or parse def for entity type");
        } else {
            OV_LOG_TEXT(Logging::Level::Info, kCategory,
                        "EntityDescriptionMap::parse: scripts/entities.xml does not have a <ServerOnlyEntities> "
                        "section.\n");
        }
        return clientOk && serverOk;
    }
    const size_t first = descriptions_.size();
    const HasScriptOrTagDistributionDecider decider{std::string()};
    std::vector<std::unique_ptr<EntityDescription>> serverOnly;
    const bool ok = parseEntitiesOldStyle(list, decider, serverOnly);
    for (auto& description : serverOnly) {
        descriptions_.push_back(std::move(description));
    }
    for (size_t id = first; id < descriptions_.size(); ++id) {
        descriptions_[id]->setIndex(uint16_t(id));
        if (descriptions_[id]->hasClientScript()) {
            descriptions_[id]->setClientIndex(uint16_t(id));
        }
    }
    return ok;
}

bool EntityDescriptionMap::parseEntitiesOldStyle(const DataSectionPtr& list, const IEntityDistributionDecider& decider,
                                                 std::vector<std::unique_ptr<EntityDescription>>& serverOnly)
{
    bool ok = true;
    for (DataSectionPtr child : *list) {
        auto description = std::make_unique<EntityDescription>();
        const std::string name = typeNameOf(child);
        DataSectionPtr section = EntityDescription::getEntityDataSection(EntityDescription::kEntityType, name, "");
        if (section && description->parseFromSectionList(EntityDescription::SectionList{{section, std::string()}},
                                                         EntityDescription::kEntityType, name, &decider)) {
            (description->hasClientScript() ? descriptions_ : serverOnly).push_back(std::move(description));
            continue;
        }
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityDescriptionMap: Failed to load or parse def for entity type %s\n", name);
        ok = false;
    }
    return ok;
}

bool EntityDescriptionMap::parseSection(const DataSectionPtr& list, const ComponentSections& components,
                                        const std::string& folder, int32_t type,
                                        const IEntityDistributionDecider& decider, const char* failureText)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (DataSectionPtr child : *list) {
        std::string name = typeNameOf(child);
        if (seen.insert(name).second) {
            names.push_back(std::move(name));
        }
    }
    const size_t first = descriptions_.size();
    for (size_t i = 0; i < names.size(); ++i) {
        descriptions_.push_back(std::make_unique<EntityDescription>());
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        DataSectionPtr definition = EntityDescription::getEntityDataSection(type, name, folder);
        if (!definition) {
            return false;
        }
        EntityDescription::SectionList sections{{definition, std::string()}};
        const auto [begin, end] = components.equal_range(name);
        for (auto entry = begin; entry != end; ++entry) {
            sections.emplace_back(entry->second.second, entry->second.first);
        }
        EntityDescription& description = *descriptions_[first + i];
        if (!description.parseFromSectionList(sections, type, name, &decider)) {
            OV_LOGF(Logging::Level::Error, kCategory, "%s: %s\n", failureText, name);
            return false;
        }
        description.setIndex(uint16_t(first + i));
        if (description.hasClientScript()) {
            description.setClientIndex(uint16_t(first + i));
        }
    }
    return true;
}

void EntityDescriptionMap::visit(IEntityTypesVisitor& visitor) const
{
    for (const auto& description : descriptions_) {
        if (visitor.visitType(*description)) {
            description->visitMembers(visitor);
        }
    }
}

} // namespace OV
