#pragma once

// The meta type of every data type that takes nothing from its section
// but the default: getType makes a new T, which buildDataType then hands
// the "Default" child.

#include <string>

#include "entitydef/data_type.h"
#include "entitydef/meta_data_type.h"

namespace OV {

template <class T>
class SimpleMetaDataType final : public MetaDataType {
public:
    explicit SimpleMetaDataType(const char* name) : name_(name) { registerType(this); }
    ~SimpleMetaDataType() override { deregister(this); }

    const char* name() const override { return name_.c_str(); }
    DataTypePtr getType(DataSectionPtr) override { return DataTypePtr(new T(this)); }

private:
    std::string name_;
};

} // namespace OV
