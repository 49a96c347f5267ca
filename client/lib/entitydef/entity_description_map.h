#pragma once

// Every entity type the client knows: the spaces of "scripts/spaces.xml",
// the types of "scripts/entities.xml" and those feature extensions add,
// each with its components. The position of a description is its entity
// type id; types with a client part share it as their client index. The
// exposed methods of all types are numbered against common maxima, and the
// counts are checked against the message ids that carry them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entitydef/entity_description.h"

namespace OV {

class FeatureExtensionMap;

// Old-style lists decide by the tags or the client script; these two
// decide the client part by the list instead.
class EntityDescriptionHasClientScript final : public HasScriptOrTagDistributionDecider {
public:
    EntityDescriptionHasClientScript(std::string folder, bool hasClient)
        : HasScriptOrTagDistributionDecider(std::move(folder)), hasClient_(hasClient)
    {
    }
    bool hasClient(const std::string&, const DistributionTags&) const override { return hasClient_; }

private:
    bool hasClient_;
};

class SpaceDescriptionHasPythonScript final : public HasScriptOrTagDistributionDecider {
public:
    SpaceDescriptionHasPythonScript() : HasScriptOrTagDistributionDecider(std::string()) {}
    bool hasCell(const std::string&, const DistributionTags&) const override { return true; }
    bool hasBase(const std::string&, const DistributionTags&) const override { return false; }
    bool hasClient(const std::string&, const DistributionTags&) const override { return true; }
};

class EntityDescriptionMap {
public:
    class IEntityTypesVisitor : public EntityDescription::IEntityTypeVisitor {
    public:
        // False skips the type.
        virtual bool visitType(const EntityDescription& description) = 0;
        virtual void finish() = 0;
    };

    // Parses the list section (the root of "scripts/entities.xml") and all
    // it names. True when every list, definition, component and count
    // check succeeded; the descriptions stay whatever the result.
    bool parse(DataSectionPtr listSection, const std::string& processName);

    size_t size() const { return descriptions_.size(); }
    // A type id at or above size() is a fatal error: range-check ids that
    // come from outside first.
    const EntityDescription& entityDescription(uint32_t id) const;
    void visit(IEntityTypesVisitor& visitor) const;

    uint32_t maxExposedClientMethodCount() const { return maxExposedClientMethodCount_; }
    uint32_t maxExposedBaseMethodCount() const { return maxExposedBaseMethodCount_; }
    uint32_t maxExposedCellMethodCount() const { return maxExposedCellMethodCount_; }

private:
    // Entity type name -> (component name, component section), in
    // insertion order for equal names.
    using ComponentSections = std::multimap<std::string, std::pair<std::string, DataSectionPtr>>;

    static size_t calculateEntitiesSize(const DataSectionPtr& listSection);
    bool parseSpaces(const DataSectionPtr& spaces);
    static bool createEntityTypeToComponentSectionsMap(const DataSectionPtr& components,
                                                       const FeatureExtensionMap& extensions,
                                                       const std::string& processName, ComponentSections& map);
    bool parseEntities(const DataSectionPtr& list, const ComponentSections& components, const std::string& folder);
    bool parseEntitiesOldStyle(const DataSectionPtr& list, const IEntityDistributionDecider& decider,
                               std::vector<std::unique_ptr<EntityDescription>>& serverOnly);
    bool parseSection(const DataSectionPtr& list, const ComponentSections& components, const std::string& folder,
                      int32_t type, const IEntityDistributionDecider& decider, const char* failureText);
    bool checkCount(const char* label, uint32_t (EntityDescription::*count)() const, uint32_t efficient,
                    uint32_t limit) const;

    std::vector<std::unique_ptr<EntityDescription>> descriptions_;
    uint32_t maxExposedClientMethodCount_ = 0;
    uint32_t maxExposedBaseMethodCount_ = 0;
    uint32_t maxExposedCellMethodCount_ = 0;
};

} // namespace OV
