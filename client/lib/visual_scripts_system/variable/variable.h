#pragma once

// The values that move through a visual-script graph: a declared type from a
// closed set of six and a value of that type. A typed access that does not
// match the declared type never throws: it logs and leaves the value as it
// was.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "cstdmf/log.h"
#include "cstdmf/vector3.h"
#include "visual_scripts_system/variable/type_name.h"

namespace vs {

// The value of an event (flow) slot: set while the slot has fired and the
// firing has not been consumed.
struct FlowType {
    bool active = false;
    friend bool operator==(const FlowType&, const FlowType&) = default;
};

// The numbers are those scripts see as VisualScripts.DataType.
enum DataType : int32_t { FLOW = 0, INT = 1, FLOAT = 2, BOOL = 3, STRING = 4, VECTOR3 = 5, COUNT = 6 };

// The alternative index of a value equals its DataType.
using Variant = std::variant<FlowType, int32_t, float, bool, std::string, Vector3>;

struct VariableTypeInfo {
    uint64_t typeId;
    Variant defaultValue;
    // The name used in graph files and messages.
    std::string_view name;
};

// Indexed by DataType.
extern const std::array<VariableTypeInfo, COUNT> variableTypes;

// The name of a type number, or "<invalid>" outside the table.
std::string_view dataTypeName(int32_t type);

class Variable {
public:
    // The type's default value; a type outside the table is taken as FLOW.
    explicit Variable(DataType type = FLOW);

    DataType type() const { return type_; }
    const Variant& value() const { return value_; }

    template <class T>
    bool setValue(T value)
    {
        if (!holds<T>()) {
            OV_LOG(Logging::Level::Error, "Other", "vs::Variable: Trying to read as {} but variable type {}\n",
                   type_utils::type_name<T>(), variableTypes[type_].name);
            return false;
        }
        value_ = std::move(value);
        return true;
    }

    template <class T>
    T getValueCopy() const
    {
        if (!holds<T>()) {
            OV_LOG(Logging::Level::Error, "Other", "vs::Variable: Trying to read as {} but variable type {}\n",
                   type_utils::type_name<T>(), variableTypes[type_].name);
            return T{};
        }
        return std::get<T>(value_);
    }

    template <class T>
    bool getValueTo(T& destination) const
    {
        if (!holds<T>()) {
            OV_LOG(Logging::Level::Error, "Other", "vs::Variable: Trying to read as {} but variable type {}\n",
                   type_utils::type_name<T>(), variableTypes[type_].name);
            return false;
        }
        destination = std::get<T>(value_);
        return true;
    }

    // The value, when its alternative is the current one.
    bool setVariant(Variant value);

    // The flow flag; false for a variable of another type (nothing logged).
    bool flowActive() const
    {
        const FlowType* flow = std::get_if<FlowType>(&value_);
        return flow != nullptr && flow->active;
    }

private:
    template <class T>
    bool holds() const
    {
        return variableTypes[type_].typeId == type_utils::type_id<T>();
    }

    DataType type_;
    Variant value_;
};

} // namespace vs
