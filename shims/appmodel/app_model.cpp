#include "appmodel/app_model.h"

#include <algorithm>

namespace AppModel {
namespace {

std::optional<std::u16string> g_name;
std::optional<uint32_t> g_result;

} // namespace

uint32_t GetCurrentPackageFullName(uint32_t* length, char16_t* name)
{
    if (g_result) {
        return *g_result;
    }
    if (!g_name) {
        return kNoPackage;
    }
    const uint32_t needed = static_cast<uint32_t>(g_name->size() + 1);
    if (*length < needed || !name) {
        *length = needed;
        return kInsufficientBuffer;
    }
    std::copy(g_name->begin(), g_name->end(), name);
    name[g_name->size()] = u'\0';
    *length = needed;
    return kSuccess;
}

namespace testing {

void setPackageName(std::optional<std::u16string> name)
{
    g_name = std::move(name);
}

void setResult(std::optional<uint32_t> code)
{
    g_result = code;
}

} // namespace testing
} // namespace AppModel
