#include "entitydef/base_user_data_object_description.h"

#include <Python.h>

#include "cstdmf/log.h"
#include "entitydef/script_data_sink.h"
#include "resmgr/ov_resource.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

} // namespace

bool BaseUserDataObjectDescription::parse(const std::string& name, DataSectionPtr section)
{
    if (!section) {
        const std::string path = definitionsDir() + "/" + name + ".def";
        section = OVResource::openSection(path);
        if (!section) {
            OV_LOGF(Logging::Level::Error, kCategory, "BaseUserDataObjectDescription::parse: Could not open %s\n",
                    path);
            return false;
        }
    }
    const std::string parent = section->readString("Parent");
    if (!parent.empty() && !parse(parent, nullptr)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "BaseUserDataObjectDescription::parse: Could not parse %s, parent of %s\n", parent, name);
        return false;
    }
    name_ = name;
    return parseInterface(section, name_);
}

bool BaseUserDataObjectDescription::parseInterface(DataSectionPtr section, const std::string&)
{
    if (!section) {
        return false;
    }
    const bool implementsOk = parseImplements(section->findChild("Implements"));
    const bool propertiesOk = parseProperties(section->findChild("Properties"));
    return implementsOk && propertiesOk;
}

bool BaseUserDataObjectDescription::parseImplements(DataSectionPtr section)
{
    if (!section) {
        return true;
    }
    bool ok = true;
    for (DataSectionPtr child : *section) {
        const std::string interfaceName = child->asString();
        DataSectionPtr interfaceSection =
            OVResource::openSection(definitionsDir() + "/interfaces/" + interfaceName + ".def");
        if (!parseInterface(interfaceSection, interfaceName)) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "BaseUserDataObjectDescription::parseImplements: Failed parsing interface %s\n", interfaceName);
            ok = false;
        }
    }
    return ok;
}

const DataDescription* BaseUserDataObjectDescription::findProperty(const char* name) const
{
    const NameTable::Entry* entry = propertyNames_.find(name);
    if (entry == nullptr || entry->value < 0 || size_t(entry->value) >= properties_.size()) {
        return nullptr;
    }
    return &properties_[size_t(entry->value)];
}

void BaseUserDataObjectDescription::addProperty(DataDescription property)
{
    if (const NameTable::Entry* entry = propertyNames_.find(property.name().c_str())) {
        property.setIndex(entry->value);
        properties_[size_t(entry->value)] = std::move(property);
        return;
    }
    const int32_t position = int32_t(properties_.size());
    property.setIndex(position);
    propertyNames_.insert(property.name().c_str(), position);
    properties_.push_back(std::move(property));
}

void BaseUserDataObjectDescription::addToDictionary(DataSectionPtr section, const ScriptObject& dictionary) const
{
    for (const DataDescription& property : properties_) {
        ScriptObject value = property.initialValue();
        if (section) {
            if (DataSectionPtr child = section->findChild(property.name())) {
                ScriptDataSink sink;
                if (property.dataType()->createFromSection(child, sink)) {
                    value = sink.result();
                }
            }
        }
        ScriptObject key = ScriptObject::steal(PyString_InternFromString(property.name().c_str()));
        if (!key || PyDict_SetItem(dictionary.get(), key.get(), value ? value.get() : Py_None) != 0) {
            ScriptErrorPrint().handleError();
        }
    }
}

} // namespace OV
