#pragma once

// The digest of the client-visible part of all entity definitions that the
// server compares at log-on: the types with a client part in id order,
// their client-server properties and their exposed methods, fed through
// each member's and data type's digest feed into MD5.

#include <cstdint>

#include "cstdmf/md5.h"
#include "entitydef/entity_description_map.h"
#include "entitydef/md5_calculator.h"

namespace OV {

// Keeps the group structure of the feed; feeds nothing of its own.
class AbstractMD5Visitor : public EntityDescriptionMap::IEntityTypesVisitor {
public:
    // Opens the outermost group.
    explicit AbstractMD5Visitor(IMD5Calculator& calculator);
    ~AbstractMD5Visitor() override;

    void startProperties() override;
    void endProperties() override;
    void startMethods(int32_t dataDomain) override;
    void endMethods(int32_t dataDomain) override;
    void visitProperty(const DataDescription&) override {}
    void visitMethod(const MethodDescription&, uint32_t) override {}
    bool visitType(const EntityDescription&) override { return true; }
    // Closes the open groups; nothing more is fed afterwards.
    void finish() override;

protected:
    IMD5Calculator& calculator_;
    bool typeGroupOpen_ = false;

private:
    bool finished_ = false;
};

class ClientServerTypesMD5Visitor final : public AbstractMD5Visitor {
public:
    using AbstractMD5Visitor::AbstractMD5Visitor;

    bool visitType(const EntityDescription& description) override;
    void visitProperty(const DataDescription& property) override;
    void visitMethod(const MethodDescription& method, uint32_t runningNumber) override;
};

// What the server connection sends at log-on and keeps.
struct EntityDefDigest {
    MD5::Digest digest;
    uint32_t maxExposedClientMethodCount = 0;
    uint32_t maxExposedBaseMethodCount = 0;
    uint32_t maxExposedCellMethodCount = 0;
};

// For a map that parsed successfully.
EntityDefDigest computeProtocolDigest(const EntityDescriptionMap& map);

} // namespace OV
