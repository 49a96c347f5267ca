#pragma once

// The common base of definition descriptions (entity types and their
// relatives, user data object types): the definition's name, its
// properties with a name index, and the reading of a definition file with
// its parents and of the interfaces it implements.

#include <cstdint>
#include <string>
#include <vector>

#include "entitydef/data_description.h"
#include "pyscript/name_table.h"

namespace OV {

class BaseUserDataObjectDescription {
public:
    virtual ~BaseUserDataObjectDescription() = default;

    // Reads the definition (opened by name from definitionsDir when no
    // section is given) after its chain of parents.
    bool parse(const std::string& name, DataSectionPtr section);
    // An interface or definition section: its Implements, then its
    // Properties; false when either fails or the section is absent.
    virtual bool parseInterface(DataSectionPtr section, const std::string& interfaceName);
    // Every interface named, depth first; the others are still read when
    // one fails.
    virtual bool parseImplements(DataSectionPtr section);
    virtual bool parseProperties(DataSectionPtr section) = 0;
    virtual std::string definitionsDir() const = 0;

    // The property of exactly that name, or null.
    const DataDescription* findProperty(const char* name) const;
    // Every property's value under its name: from the section's child of
    // that name when it converts, else the property's initial value.
    void addToDictionary(DataSectionPtr section, const ScriptObject& dictionary) const;

    const std::string& name() const { return name_; }
    const std::vector<DataDescription>& properties() const { return properties_; }
    int32_t descriptionType() const { return descriptionType_; }

protected:
    void setDescriptionType(int32_t type) { descriptionType_ = type; }
    void setName(std::string name) { name_ = std::move(name); }
    // Adds a property, or replaces the one of the same name in its place.
    void addProperty(DataDescription property);
    DataDescription& propertyAt(size_t position) { return properties_[position]; }

private:
    std::string name_;
    std::vector<DataDescription> properties_;
    NameTable propertyNames_;
    int32_t descriptionType_ = 0;
};

} // namespace OV
