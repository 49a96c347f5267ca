#include "visual_scripts_system/variable/variable.h"

#include <utility>

namespace vs {

namespace {

// The part of a type's full name after its last space or colon.
constexpr std::string_view shortName(std::string_view fullName)
{
    const std::size_t cut = fullName.find_last_of(" :");
    return cut == std::string_view::npos ? fullName : fullName.substr(cut + 1);
}

template <class T>
VariableTypeInfo row(T defaultValue, std::string_view name = shortName(type_utils::type_name<T>()))
{
    return {type_utils::type_id<T>(), Variant(std::move(defaultValue)), name};
}

} // namespace

const std::array<VariableTypeInfo, COUNT> variableTypes = {
    row(FlowType{}),
    row(int32_t{0}),
    row(0.f),
    row(false),
    // The rule above would give a fragment of the template spelling.
    row(std::string(), "string"),
    row(Vector3{0.f, 0.f, 0.f}),
};

std::string_view dataTypeName(int32_t type)
{
    return type >= 0 && type < COUNT ? variableTypes[size_t(type)].name : std::string_view("<invalid>");
}

Variable::Variable(DataType type)
    : type_(type >= 0 && type < COUNT ? type : FLOW), value_(variableTypes[type_].defaultValue)
{
}

bool Variable::setVariant(Variant value)
{
    if (value.index() != value_.index()) {
        OV_LOG(Logging::Level::Error, "Other",
               "vs::Variable: Trying to set different from current type Variant.\n expected {}\n actual{}\n",
               variableTypes[type_].name, variableTypes[value.index()].name);
        return false;
    }
    value_ = std::move(value);
    return true;
}

} // namespace vs
