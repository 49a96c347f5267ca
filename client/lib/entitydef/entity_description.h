#pragma once

// The description of one entity type, entity component, space, service or
// event topic: its parents, interfaces, properties, volatile information
// and method groups, its components, which parts (cell, base, client) it
// has, and the numbering of its client-server properties and exposed
// methods that client and server must agree on. Its properties stream by
// data domain.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entitydef/base_user_data_object_description.h"
#include "entitydef/entity_method_descriptions.h"
#include "entitydef/volatile_info.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class EntityDescription;

// A `Distribution` section's answers: 0 no section, 1 the child reads
// true, 2 it reads false or is missing.
struct DistributionTags {
    int base = 0;
    int cell = 0;
    int client = 0;

    static DistributionTags read(const DataSectionPtr& definition);
};

// Decides which parts a type has.
class IEntityDistributionDecider {
public:
    virtual bool hasCell(const std::string& name, const DistributionTags& tags) const = 0;
    virtual bool hasBase(const std::string& name, const DistributionTags& tags) const = 0;
    virtual bool hasClient(const std::string& name, const DistributionTags& tags) const = 0;

protected:
    ~IEntityDistributionDecider() = default;
};

// The tags decide; without a client tag, whether a non-empty client script
// of the type exists below the scripts root ("scripts" when empty).
class HasScriptOrTagDistributionDecider : public IEntityDistributionDecider {
public:
    explicit HasScriptOrTagDistributionDecider(std::string scriptsRoot) : scriptsRoot_(std::move(scriptsRoot)) {}

    bool hasCell(const std::string& name, const DistributionTags& tags) const override;
    bool hasBase(const std::string& name, const DistributionTags& tags) const override;
    bool hasClient(const std::string& name, const DistributionTags& tags) const override;

    bool hasClientScript(const std::string& name) const;

private:
    std::string scriptsRoot_;
};

// Visits property descriptions; false stops the walk.
class IDataDescriptionVisitor {
public:
    virtual ~IDataDescriptionVisitor() = default;
    virtual bool visit(const DataDescription& property) = 0;
};

// Writes one property's value, taken from wherever the subclass holds it.
class AddToStreamVisitor {
public:
    explicit AddToStreamVisitor(const EntityDescription& entity) : entity_(entity) {}
    virtual ~AddToStreamVisitor() = default;

    // The property's value, or empty when the source has none.
    virtual ScriptObject getData(const DataDescription& property) const;
    // A missing value streams the initial value.
    virtual bool addToStream(const DataDescription& property, BinaryOStream& stream, bool persistentOnly) const;
    virtual bool missingValueIsError() const { return true; }

protected:
    const EntityDescription& entity_;
};

// Values by property name from a script mapping; missing ones are no error.
class AddToStreamMapVisitor final : public AddToStreamVisitor {
public:
    AddToStreamMapVisitor(const EntityDescription& entity, ScriptObject mapping)
        : AddToStreamVisitor(entity), mapping_(std::move(mapping))
    {
    }

    ScriptObject getData(const DataDescription& property) const override;
    bool missingValueIsError() const override { return false; }

private:
    ScriptObject mapping_;
};

class EntityDescription final : public BaseUserDataObjectDescription {
public:
    enum DescriptionType : int32_t {
        kEntityType = 1,
        kSpace = 2,
        kService = 3,
        kUserDataObjectType = 4,
        kEventTopic = 5,
        kComponent = 6,
    };
    // Bits of a data domain request.
    enum DataDomain : int32_t {
        DOMAIN_BASE = 1,
        DOMAIN_CLIENT = 2,
        DOMAIN_CELL = 4,
        DOMAIN_EXACT = 8,
        DOMAIN_OTHER_CLIENTS_ONLY = 16,
        DOMAIN_PERSISTENT_ONLY = 32,
        DOMAIN_REPLAY_ONLY = 64,
    };

    // A walk over a type's properties and method groups (data domain 1
    // base, 2 client, 4 cell).
    class IEntityTypeVisitor {
    public:
        virtual ~IEntityTypeVisitor() = default;
        virtual void startProperties() {}
        virtual void endProperties() {}
        virtual void startMethods(int32_t) {}
        virtual void endMethods(int32_t) {}
        virtual void visitProperty(const DataDescription& property) = 0;
        virtual void visitMethod(const MethodDescription& method, uint32_t runningNumber) = 0;
    };

    // (definition section, component name); the type's own first, with an
    // empty name.
    using SectionList = std::vector<std::pair<DataSectionPtr, std::string>>;

    bool parseFromSectionList(const SectionList& sections, int32_t type, const std::string& name,
                              const IEntityDistributionDecider* decider);
    // The definition "<dir>/<name>.def", else ".xml"; null (logged) when
    // neither exists.
    static DataSectionPtr getEntityDataSection(int32_t type, const std::string& name, const std::string& featureDir);
    // Whether the script class has every method; each missing one logged.
    bool checkMethods(const std::vector<MethodDescription>& methods, const ScriptObject& scriptClass) const;
    const EntityDescription* findComponent(const std::string& name) const;

    bool parseInterface(DataSectionPtr section, const std::string& interfaceName) override;
    bool parseProperties(DataSectionPtr section) override;
    std::string definitionsDir() const override;

    // Streaming by data domain.
    bool visit(int32_t dataDomains, IDataDescriptionVisitor& visitor) const;
    bool addToStream(const AddToStreamVisitor& visitor, BinaryOStream& stream, int32_t dataDomains) const;
    bool readStreamToDict(BinaryIStream& stream, int32_t dataDomains, const ScriptObject& dictionary) const;
    // By client-server index local to this description; a bad index is a
    // fatal error, so callers check it against clientServerPropertyCount.
    const DataDescription* clientServerProperty(uint32_t index) const;
    // Over the entity and its components; null (logged) when out of range.
    const MethodDescription* exposedClientMethod(uint32_t exposedID) const;

    uint32_t clientServerPropertyCount() const { return uint32_t(clientServerProperties_.size()); }
    uint32_t clientMethodCount() const { return uint32_t(clientMethods_.size()); }
    uint32_t exposedBaseMethodCount() const;
    uint32_t exposedCellMethodCount() const;
    // Numbers the exposed methods of the entity and of its components onto
    // the message ids of their groups.
    void setExposedMsgIDs(int maxClientExposed, int maxBaseExposed, int maxCellExposed);

    // Walks the properties and method groups of the entity and its
    // components (the type walk of the protocol digest).
    void visitMembers(IEntityTypeVisitor& visitor) const;

    uint16_t index() const { return index_; }
    void setIndex(uint16_t index) { index_ = index; }
    uint16_t clientIndex() const { return clientIndex_; }
    void setClientIndex(uint16_t index) { clientIndex_ = index; }
    // Gives the own properties and client methods their owner's client index.
    void setOwnerClientIndex(int32_t index);
    int8_t componentIndex() const { return componentIndex_; }
    bool hasCellScript() const { return hasCellScript_; }
    bool hasBaseScript() const { return hasBaseScript_; }
    bool hasClientScript() const { return hasClientScript_; }
    bool isPersistent() const { return isPersistent_; }
    bool hasExplicitDatabaseID() const { return hasExplicitDatabaseID_; }
    bool shouldBackup() const { return shouldBackup_; }
    const VolatileInfo& volatileInfo() const { return volatileInfo_; }
    const std::set<int32_t>& volatilePropertyIndices() const { return volatilePropertyIndices_; }
    const std::vector<int32_t>& clientServerProperties() const { return clientServerProperties_; }
    int32_t clientServerIndexBase() const { return clientServerIndexBase_; }
    int32_t clientServerPropertyTotal() const { return clientServerPropertyTotal_; }
    const EntityMethodDescriptions& cellMethods() const { return cellMethods_; }
    const EntityMethodDescriptions& baseMethods() const { return baseMethods_; }
    const EntityMethodDescriptions& clientMethods() const { return clientMethods_; }
    int32_t latestEventCount() const { return latestEventCount_; }
    float appealRadius() const { return appealRadius_; }
    bool shouldSendDetailedVolatilePosition() const { return shouldSendDetailedVolatilePosition_; }
    bool isManualAoI() const { return isManualAoI_; }
    bool isClientCacheable() const { return isClientCacheable_; }
    const std::string& parentName() const { return parentName_; }
    const std::set<std::string>& tempProperties() const { return tempProperties_; }
    const std::string& namespaceName() const { return namespaceName_; }
    const std::vector<EntityDescription*>& componentList() const { return componentList_; }

private:
    bool parseMethods(DataSectionPtr section, const std::string& interfaceName);
    bool parseVolatileProperties(DataSectionPtr section);
    bool parseNamespace(DataSectionPtr section, const std::string& topicName);
    bool parseComponent(DataSectionPtr section, const std::string& componentName,
                        const IEntityDistributionDecider* decider);
    void numberClientServerProperties();
    bool isServiceOrEventTopic() const { return descriptionType() == kService || descriptionType() == kEventTopic; }

    uint16_t index_ = 0xFFFF;
    uint16_t clientIndex_ = 0xFFFF;
    int8_t componentIndex_ = -1;
    bool hasCellScript_ = true;
    bool hasBaseScript_ = true;
    bool hasClientScript_ = true;
    bool isPersistent_ = true;
    bool hasExplicitDatabaseID_ = false;
    bool shouldBackup_ = true;
    VolatileInfo volatileInfo_;
    std::set<int32_t> volatilePropertyIndices_;
    std::vector<int32_t> clientServerProperties_;
    int32_t clientServerIndexBase_ = 0;
    int32_t clientServerPropertyTotal_ = 0;
    EntityMethodDescriptions cellMethods_;
    EntityMethodDescriptions baseMethods_;
    EntityMethodDescriptions clientMethods_;
    int latestEventCount_ = 0;
    float appealRadius_ = 0.f;
    bool shouldSendDetailedVolatilePosition_ = false;
    bool isManualAoI_ = false;
    bool isClientCacheable_ = false;
    std::string parentName_;
    std::set<std::string> tempProperties_;
    std::string namespaceName_;
    std::map<std::string, std::shared_ptr<EntityDescription>> components_;
    std::vector<EntityDescription*> componentList_;
};

} // namespace OV
