#include "quenlo/physics/pyPhysics/script_models.h"

namespace Quenlo {

namespace {

const ScriptModels* installed = nullptr;

} // namespace

const ScriptModels* scriptModels()
{
    return installed;
}

void setScriptModels(const ScriptModels* models)
{
    installed = models;
}

} // namespace Quenlo
