#include "entitydef_script/simple_client_entity.h"

#include <Python.h>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/property_change_reader.h"
#include "entitydef/script_data_sink.h"

namespace OV::SimpleClientEntity {

namespace {

constexpr const char* kCategory = "Connect";

// The holder's attribute, or empty (the script error cleared).
ScriptObject attribute(const ScriptObject& holder, const std::string& name)
{
    ScriptObject value = ScriptObject::steal(PyObject_GetAttrString(holder.get(), name.c_str()));
    if (!value) {
        PyErr_Clear();
    }
    return value;
}

// Calls the holder's method with the old value; false when it raised.
bool callHook(ScriptObject method, const ScriptObject& oldValue, const char* errorPrefix)
{
    PyObject* args = PyTuple_Pack(1, oldValue ? oldValue.get() : Py_None);
    return ScriptObject::steal(Script::ask(method.release(), args, errorPrefix)).get() != nullptr;
}

class ResetVisitor final : public IDataDescriptionVisitor {
public:
    ResetVisitor(const ScriptObject& entity, const EntityDescription& description, BinaryIStream& stream)
        : entity_(entity), description_(description), stream_(stream)
    {
    }

    bool visit(const DataDescription& property) override
    {
        if (property.isBaseData()) {
            ScriptDataSink discarded;
            if (!property.dataType()->createFromStream(stream_, discarded, false)) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "ResetVisitor::visit: Error discarding base property reset of %s from Entity\n",
                        property.name());
                return false;
            }
            return true;
        }
        EntityPropertyOwner owner(entity_, ScriptObject(), description_);
        ScriptObject oldValue = owner.setOwnedProperty(property.clientServerIndex(), stream_);
        if (!oldValue) {
            return false;
        }
        ScriptObject hook = attribute(entity_, "reset_" + property.name());
        if (!hook) {
            hook = attribute(entity_, "set_" + property.name());
        }
        if (!hook) {
            return true;
        }
        ScriptObject newValue = ScriptObject::steal(PyObject_GetAttrString(entity_.get(), property.name().c_str()));
        if (!newValue) {
            ScriptErrorPrint("Entity::resetPropertiesEvent: ").handleError();
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ResetVisitor::visit: Failed to get new value of property %s from Entity\n", property.name());
            return false;
        }
        if (!property.dataType()->hasChanged(oldValue, newValue)) {
            return true;
        }
        return callHook(std::move(hook), oldValue, "Entity::resetPropertiesEvent: ");
    }

private:
    const ScriptObject& entity_;
    const EntityDescription& description_;
    BinaryIStream& stream_;
};

// Visits the client-visible groups 11 and 14, without other filters.
bool visitClientGroups(const EntityDescription& description, IDataDescriptionVisitor& visitor)
{
    return description.visit(
               EntityDescription::DOMAIN_EXACT | EntityDescription::DOMAIN_BASE | EntityDescription::DOMAIN_CLIENT,
               visitor) &&
           description.visit(
               EntityDescription::DOMAIN_EXACT | EntityDescription::DOMAIN_CELL | EntityDescription::DOMAIN_CLIENT,
               visitor);
}

} // namespace

std::pair<ScriptObject, const DataDescription*> EntityPropertyOwner::findProperty(int index) const
{
    if (index < 0) {
        return {};
    }
    const auto local = [](const EntityDescription& description, int value) -> const DataDescription* {
        const int offset = value - description.clientServerIndexBase();
        return offset >= 0 && uint32_t(offset) < description.clientServerPropertyCount()
                   ? description.clientServerProperty(uint32_t(offset))
                   : nullptr;
    };
    if (description_.descriptionType() == EntityDescription::kComponent) {
        const DataDescription* property = local(description_, index);
        return property != nullptr ? std::make_pair(entity_, property) : std::make_pair(ScriptObject(), property);
    }
    if (uint32_t(index) < description_.clientServerPropertyCount()) {
        return {entity_, description_.clientServerProperty(uint32_t(index))};
    }
    for (const EntityDescription* component : description_.componentList()) {
        const DataDescription* property = local(*component, index);
        if (property == nullptr) {
            continue;
        }
        ScriptObject holder;
        if (components_) {
            holder = ScriptObject::steal(
                PyMapping_GetItemString(components_.get(), const_cast<char*>(component->name().c_str())));
        }
        if (!holder) {
            PyErr_Clear();
            OV_LOGF(Logging::Level::Error, kCategory,
                    "SimpleClientEntity::findProperty: %s has no component %s for property %s; it is skipped\n",
                    description_.name(), component->name(), property->name());
        }
        return {holder, property};
    }
    return {};
}

PropertyOwnerBase* EntityPropertyOwner::getChildPropertyOwner(int index) const
{
    const auto [holder, property] = findProperty(index);
    if (!holder || property == nullptr) {
        return nullptr;
    }
    ScriptObject value = attribute(holder, property->name());
    return value ? property->dataType()->asOwner(value) : nullptr;
}

ScriptObject EntityPropertyOwner::setOwnedProperty(int index, BinaryIStream& data)
{
    const auto [holder, property] = findProperty(index);
    if (property == nullptr) {
        return {};
    }
    ScriptDataSink sink;
    if (!property->dataType()->createFromStream(data, sink, false)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "SimpleClientEntity::setOwnedProperty: Error streaming off new property value\n");
        return {};
    }
    if (!holder) {
        return {};
    }
    ScriptObject newValue = sink.result();
    ScriptObject oldValue = attribute(holder, property->name());
    if (!oldValue) {
        oldValue = ScriptObject::borrow(Py_None);
    }
    if (PyObject_SetAttrString(holder.get(), property->name().c_str(), newValue ? newValue.get() : Py_None) != 0) {
        ScriptErrorPrint("SimpleClientEntity::setOwnedProperty: Failed to set new property into Entity\n")
            .handleError();
    }
    return oldValue;
}

bool propertyEvent(const ScriptObject& entity, const ScriptObject& components, const EntityDescription& description,
                   int propertyIndex, BinaryIStream& stream, bool callSetter)
{
    EntityPropertyOwner owner(entity, components, description);
    ScriptObject oldValue = owner.setOwnedProperty(propertyIndex, stream);
    if (!oldValue) {
        return false;
    }
    if (callSetter) {
        const auto [holder, property] = owner.findProperty(propertyIndex);
        if (ScriptObject hook = holder ? attribute(holder, "set_" + property->name()) : ScriptObject()) {
            callHook(std::move(hook), oldValue, "SimpleClientEntity::propertyEvent: ");
        }
    }
    return true;
}

bool nestedPropertyEvent(const ScriptObject& entity, const ScriptObject& components,
                         const EntityDescription& description, BinaryIStream& stream, bool callSetter, bool isSlice)
{
    EntityPropertyOwner owner(entity, components, description);
    ScriptObject oldValue = ScriptObject::borrow(Py_None);
    ScriptObject changePath;
    PropertyChangeReader& reader = isSlice ? static_cast<PropertyChangeReader&>(SlicePropertyChangeReader::shared())
                                           : SinglePropertyChangeReader::shared();
    const int index = reader.readCompressedPathAndApply(stream, &owner, callSetter ? &oldValue : nullptr,
                                                        callSetter ? &changePath : nullptr);
    if (!callSetter) {
        return true;
    }
    const auto [holder, property] = owner.findProperty(index);
    if (holder && property != nullptr) {
        property->callSetterCallback(holder, oldValue, changePath, isSlice);
    }
    return true;
}

bool resetPropertiesEvent(const ScriptObject& entity, const EntityDescription& description, BinaryIStream& stream)
{
    ResetVisitor visitor(entity, description, stream);
    return visitClientGroups(description, visitor);
}

bool methodEvent(const ScriptObject& entity, const EntityDescription& description, int exposedMethodID,
                 BinaryIStream& stream, const MethodReplyContext& replyContext)
{
    const MethodDescription* method =
        exposedMethodID >= 0 ? description.exposedClientMethod(uint32_t(exposedMethodID)) : nullptr;
    if (method == nullptr) {
        OV_LOGF(Logging::Level::Error, kCategory, "SimpleClientEntity::methodEvent: No method with id %d\n",
                exposedMethodID);
        return false;
    }
    if (method->isImplementedBy(entity)) {
        EntityMethodCall(*method, replyContext, entity).call(stream);
        return true;
    }
    stream.retrieve(stream.remainingLength());
    OV_LOGF(Logging::Level::Info, kCategory,
            "SimpleClientEntity::methodEvent: Call of unimplemented method %s.%s is skipped.\n", description.name(),
            method->name());
    return true;
}

} // namespace OV::SimpleClientEntity
