#pragma once

// Applies what the server sends to an entity's script object: a top-level
// property value, a change inside a property, a reset of the player's
// client-visible properties and a client method call. Each property road
// tells the script through the holder's hooks "set_", "setNested_",
// "setSlice_" or "reset_" followed by the property name.

#include <utility>

#include "entitydef/entity_description.h"
#include "entitydef/property_owner.h"
#include "entitydef_script/entity_method_response.h"

namespace OV {

namespace SimpleClientEntity {

// The top-level owner of an entity's properties for one server event: a
// client-server index names the script object that holds the property (the
// entity or a component) and its description.
class EntityPropertyOwner final : public TopLevelPropertyOwner {
public:
    // `components` maps component names to their script objects; may be
    // empty when only the entity's own properties are touched.
    EntityPropertyOwner(ScriptObject entity, ScriptObject components, const EntityDescription& description)
        : entity_(std::move(entity)), components_(std::move(components)), description_(description)
    {
    }

    // (holder, property); either may be empty/null. A component missing
    // from the mapping gives no holder.
    std::pair<ScriptObject, const DataDescription*> findProperty(int index) const;

    bool findTopLevelOwner(PropertyChange&, TopLevelPropertyOwner*& topLevelOwner) override
    {
        topLevelOwner = nullptr;
        return true;
    }
    bool reportOwnedChange(PropertyChange&) override { return true; }
    int ownedPropertyCount() const override { return description_.clientServerPropertyTotal(); }
    PropertyOwnerBase* getChildPropertyOwner(int index) const override;
    // The old value (None when the holder had none), or empty when nothing
    // was set.
    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override;
    ScriptObject childScriptKey(int) const override { return {}; }

private:
    ScriptObject entity_;
    ScriptObject components_;
    const EntityDescription& description_;
};

bool propertyEvent(const ScriptObject& entity, const ScriptObject& components, const EntityDescription& description,
                   int propertyIndex, BinaryIStream& stream, bool callSetter);
bool nestedPropertyEvent(const ScriptObject& entity, const ScriptObject& components,
                         const EntityDescription& description, BinaryIStream& stream, bool callSetter, bool isSlice);
bool resetPropertiesEvent(const ScriptObject& entity, const EntityDescription& description, BinaryIStream& stream);
bool methodEvent(const ScriptObject& entity, const EntityDescription& description, int exposedMethodID,
                 BinaryIStream& stream, const MethodReplyContext& replyContext);

} // namespace SimpleClientEntity

} // namespace OV
