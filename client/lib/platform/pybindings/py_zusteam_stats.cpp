// Orvane.zuSteamStats() and PyZUSteamStats: Steam achievements and
// statistics for scripts, over the back-end's one statistics handle. An
// object made under another store is detached: None for the readers, False
// for everything else, and no log line.
#include <Python.h>

#include <strings.h>
#include <cstdint>
#include <string>

#include "cstdmf/log.h"
#include "platform/zusteam/steam_hold.h"
#include "platform/zusteam/zusteam.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "steamworks/steam_api.h"

namespace zusteam {

// Argument kinds of this class, named as the scripts' documentation names
// them.
struct Uint32Argument {
    uint32_t value = 0;
};
inline int setData(PyObject* object, Uint32Argument& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

// Any script value, borrowed from the argument tuple for the call.
struct AnyArgument {
    PyObject* object = nullptr;
};
inline int setData(PyObject* object, AnyArgument& value, const char*)
{
    value.object = object;
    return 0;
}

// An int's truth, or the text "true" or "false" in any letter case.
struct FlagArgument {
    bool value = false;
};
inline int setData(PyObject* object, FlagArgument& value, const char* name)
{
    if (PyInt_Check(object)) {
        value.value = PyInt_AS_LONG(object) != 0;
        return 0;
    }
    if (PyString_Check(object)) {
        const char* text = PyString_AS_STRING(object);
        if (strcasecmp(text, "true") == 0 || strcasecmp(text, "false") == 0) {
            value.value = strcasecmp(text, "true") == 0;
            return 0;
        }
    }
    PyErr_Format(PyExc_TypeError, "%s must be set to a bool", name);
    return -1;
}

} // namespace zusteam

template <>
struct Script::TypeName<zusteam::Uint32Argument> {
    static constexpr const char* value = "uint32_t";
};
template <>
struct Script::TypeName<zusteam::AnyArgument> {
    static constexpr const char* value = "PyObjectPtr";
};
template <>
struct Script::TypeName<zusteam::FlagArgument> {
    static constexpr const char* value = "bool";
};

namespace zusteam {
namespace {

class PyZUSteamStats final : public PyObjectPlus {
public:
    explicit PyZUSteamStats(ZUSteam* steam) : PyObjectPlus(&s_type_), steam_(steam) {}

    bool setAchievement(const std::string& name)
    {
        return checkedCall("setAchievement", "SetAchievement",
                           [&](ISteamUserStats* s) { return s->SetAchievement(name.c_str()); });
    }

    PyObject* getAchievement(const std::string& name)
    {
        ZUSteamStats* stats = this->stats();
        if (!stats) {
            Py_RETURN_NONE;
        }
        bool achieved = false;
        const bool ok = stats->checkRequirements() && SteamUserStats()->GetAchievement(name.c_str(), &achieved);
        return Py_BuildValue("(NN)", PyBool_FromLong(ok), PyBool_FromLong(achieved));
    }

    bool clearAchievement(const std::string& name)
    {
        return checkedCall("clearAchievement", "ClearAchievement",
                           [&](ISteamUserStats* s) { return s->ClearAchievement(name.c_str()); });
    }

    bool indicateAchievementProgress(const std::string& name, Uint32Argument current, Uint32Argument maximum)
    {
        return checkedCall("indicateAchievementProgress", nullptr, [&](ISteamUserStats* s) {
            return s->IndicateAchievementProgress(name.c_str(), current.value, maximum.value);
        });
    }

    bool resetAllStats(FlagArgument achievementsToo)
    {
        // The statistics are read again after a reset; that request's answer
        // is the result.
        return checkedCall("resetAllStats", "ResetAllStats",
                           [&](ISteamUserStats* s) { return s->ResetAllStats(achievementsToo.value); }) &&
               SteamUserStats()->RequestCurrentStats();
    }

    bool setStat(const std::string& name, AnyArgument value)
    {
        if (!stats()) {
            return false;
        }
        PyObject* object = value.object;
        // A long is refused as the native side keeps 32-bit statistics.
        if (PyInt_Check(object)) {
            return setTypedStat("SetStat", static_cast<int32_t>(PyInt_AS_LONG(object)), name);
        }
        if (PyFloat_Check(object)) {
            return setTypedStat("setStat", static_cast<float>(PyFloat_AS_DOUBLE(object)), name);
        }
        OV_LOGF(Logging::Level::Error, "Other", "ZUSteamStats::setStat: Unknown type for data %p\n",
                static_cast<const void*>(object));
        return false;
    }

    PyObject* getStat(const std::string& name)
    {
        ISteamUserStats* userStats = available();
        if (!userStats) {
            Py_RETURN_NONE;
        }
        int32_t integer = 0;
        if (userStats->GetStat(name.c_str(), &integer)) {
            return PyInt_FromLong(integer);
        }
        float real = 0;
        if (userStats->GetStat(name.c_str(), &real)) {
            return PyFloat_FromDouble(real);
        }
        Py_RETURN_NONE;
    }

    bool updateAvgRateStat(const std::string& name, float countThisSession, float sessionLength)
    {
        ZUSteamStats* stats = this->stats();
        if (!stats) {
            return false;
        }
        if (!stats->checkRequirements()) {
            steamLog(kLogError, "ZUSteamStats::updateAvgRateStat: Requirements are not met\n");
            return false;
        }
        ISteamUserStats* userStats = SteamUserStats();
        if (!userStats->UpdateAvgRateStat(name.c_str(), countThisSession, static_cast<double>(sessionLength))) {
            steamLog(kLogError, "ZUSteamStats::updateAvgRateStat: SteamUserStats()->updateAvgRateStat returns false\n");
            return false;
        }
        // An accepted update is stored at once.
        return userStats->StoreStats();
    }

    bool requestCurrentStats()
    {
        return checkedCall("requestCurrentStats", nullptr, [](ISteamUserStats* s) { return s->RequestCurrentStats(); });
    }

    bool storeStats()
    {
        ISteamUserStats* userStats = available();
        return userStats && userStats->StoreStats();
    }

    static PyTypeObject s_type_;

private:
    ZUSteamStats* stats() const
    {
        ZUSteam* steam = steam_.get();
        return steam ? steam->getStats() : nullptr;
    }

    // Attached, Steam started and statistics offered; no requirement test.
    ISteamUserStats* available() const
    {
        const ZUSteam* steam = steam_.get();
        return steam && steam->initialised ? SteamUserStats() : nullptr;
    }

    // The requirement test, then `call`; a refusal is logged under `steamName`
    // when it has one.
    template <class Call>
    bool checkedCall(const char* name, const char* steamName, Call call)
    {
        ZUSteamStats* stats = this->stats();
        if (!stats) {
            return false;
        }
        if (!stats->checkRequirements()) {
            steamLog(kLogError, "ZUSteamStats::%s: Requirements are not met\n", name);
            return false;
        }
        if (call(SteamUserStats())) {
            return true;
        }
        if (steamName) {
            steamLog(kLogError, "ZUSteamStats::%s: SteamUserStats()->%s returns false\n", name, steamName);
        }
        return false;
    }

    template <class T>
    bool setTypedStat(const char* label, T value, const std::string& name)
    {
        if (!stats()->checkRequirements()) {
            steamLog(kLogError, "ZUSteamStats::%s: Requirements are not met\n", label);
            return false;
        }
        if (!SteamUserStats()->SetStat(name.c_str(), value)) {
            steamLog(kLogDebug, "ZUSteamStats::%s: SteamUserStats()->SetStat returns false\n", label);
            return false;
        }
        return true;
    }

    SteamHold steam_;
};

PyMethodDef methods[] = {
    Script::methodDef<&PyZUSteamStats::setAchievement, "setAchievement">(),
    Script::methodDef<&PyZUSteamStats::getAchievement, "getAchievement">(),
    Script::methodDef<&PyZUSteamStats::clearAchievement, "clearAchievement">(),
    Script::methodDef<&PyZUSteamStats::indicateAchievementProgress, "indicateAchievementProgress">(),
    Script::methodDef<&PyZUSteamStats::resetAllStats, "resetAllStats">(),
    Script::methodDef<&PyZUSteamStats::setStat, "setStat">(),
    Script::methodDef<&PyZUSteamStats::getStat, "getStat">(),
    Script::methodDef<&PyZUSteamStats::updateAvgRateStat, "updateAvgRateStat">(),
    Script::methodDef<&PyZUSteamStats::requestCurrentStats, "requestCurrentStats">(),
    Script::methodDef<&PyZUSteamStats::storeStats, "storeStats">(),
    {},
};

// Scripts get these objects from zuSteamStats() only.
PyObject* refuseConstruction(PyTypeObject*, PyObject*, PyObject*)
{
    return nullptr;
}

PyTypeObject PyZUSteamStats::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyZUSteamStats", sizeof(PyZUSteamStats));
    type.tp_methods = methods;
    type.tp_new = &refuseConstruction;
    return type;
}();

const PyFactoryMethodLink typeLink("Orvane", "ZUSteamStats", &PyZUSteamStats::s_type_);

// The first attached object makes the handle, which asks Steam for the
// player's statistics.
PyObject* zuSteamStats()
{
    ZUSteam* steam = currentSteam();
    if (steam) {
        steam->getStats();
    }
    return new PyZUSteamStats(steam);
}

const Script::ModuleFunction<&zuSteamStats, "zuSteamStats"> zuSteamStatsFunction("Orvane");

} // namespace
} // namespace zusteam
