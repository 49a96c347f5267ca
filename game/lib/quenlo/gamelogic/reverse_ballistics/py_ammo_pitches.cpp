#include "quenlo/gamelogic/reverse_ballistics/py_ammo_pitches.h"

#include <array>

#include "cstdmf/log.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/gamelogic/reverse_ballistics/py_fast_pitches.h"

using ReverseBallistics::AmmoKey;

namespace {

// The live objects by key; holds no reference.
std::map<AmmoKey, PyAmmoPitches*, ReverseBallistics::AmmoKeyLess>& instances()
{
    static std::map<AmmoKey, PyAmmoPitches*, ReverseBallistics::AmmoKeyLess> registry;
    return registry;
}

// The correction list's room, as counted for scripts.
constexpr uint64_t kCorrectionBytes = 12 * ReverseBallistics::PitchCorrection::kCapacity;
constexpr uint64_t kFastListBytes = 24;

PyAmmoPitches& self(PyObject* object)
{
    return *static_cast<PyAmmoPitches*>(static_cast<PyObjectPlus*>(object));
}

// The object of an ammunition description (attributes "name", "bulletMass",
// "bulletDiametr", "bulletAirDrag", "bulletSpeed"): the live one of equal
// parameters, or a new one. A description that lacks one gives no object
// and no error of its own.
PyObject* newAmmoPitches(PyTypeObject*, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 1) {
        static constexpr std::array<const char*, 1> types{"ScriptObject"};
        return Script::raiseArgumentError("AmmoPitches", 1, 1, types);
    }
    PyObject* ammo = PyTuple_GET_ITEM(args, 0);
    const auto read = [ammo](const char* attribute, auto& value) {
        PyObject* object = PyObject_GetAttrString(ammo, attribute);
        const bool ok = object != nullptr && Script::setData(object, value, attribute) == 0;
        Py_XDECREF(object);
        return ok;
    };
    std::string name;
    AmmoKey key;
    if (!read("name", name) || !read("bulletMass", key.mass) || !read("bulletDiametr", key.diameter) ||
        !read("bulletAirDrag", key.airDragCoeff) || !read("bulletSpeed", key.speed)) {
        PyErr_Clear();
        return nullptr;
    }
    if (PyAmmoPitches* existing = PyAmmoPitches::find(key)) {
        existing->incRef();
        return existing;
    }
    return new PyAmmoPitches(std::move(name), key);
}

template <float AmmoKey::*Field>
PyObject* keyField(PyObject* object, void*)
{
    return Script::getData(self(object).pitches().table().key().*Field);
}

PyObject* ammoName(PyObject* object, void*)
{
    return Script::getData(self(object).pitches().table().name());
}

PyObject* bytesCount(PyObject* object, void*)
{
    return Script::getData(self(object).pitches().table().bytesCount());
}

PyObject* maxPitch(PyObject*, void*)
{
    return Script::getData(0.7853982f);
}

PyGetSetDef attributes[] = {
    Script::readOnlyAttribute("bulletMass", &keyField<&AmmoKey::mass>),
    Script::readOnlyAttribute("bulletDiametr", &keyField<&AmmoKey::diameter>),
    Script::readOnlyAttribute("bulletAirDrag", &keyField<&AmmoKey::airDragCoeff>),
    Script::readOnlyAttribute("bulletSpeed", &keyField<&AmmoKey::speed>),
    Script::readOnlyAttribute("ammoName", &ammoName),
    Script::readOnlyAttribute("bytesCount", &bytesCount),
    Script::readOnlyAttribute("maxPitch", &maxPitch),
    {},
};

template <auto Method, Script::FixedString Name>
PyCFunction method()
{
    return Script::asCFunction(&Script::pyMethod<Method, Name>);
}

PyMethodDef methods[] = {
    {"getPitch", method<&PyAmmoPitches::getPitch, "getPitch">(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"getTimeToTarget", method<&PyAmmoPitches::getTimeToTarget, "getTimeToTarget">(), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"getIdealPitch", method<&PyAmmoPitches::getIdealPitch, "getIdealPitch">(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"getFastPitches", method<&PyAmmoPitches::getFastPitches, "getFastPitches">(), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"isPointReachable", method<&PyAmmoPitches::isPointReachable, "isPointReachable">(), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {},
};

const PyFactoryMethodLink ammoPitchesLink("Quenlo", "AmmoPitches", &PyAmmoPitches::s_type_);
const Script::ModuleFunction<&PyAmmoPitches::totalBytesCount, "getAmmoPitchesTotalBytesCount", "Other">
    totalBytesCountLink("Quenlo");

} // namespace

PyTypeObject PyAmmoPitches::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyAmmoPitches", sizeof(PyAmmoPitches));
    type.tp_methods = methods;
    type.tp_getset = attributes;
    type.tp_new = &newAmmoPitches;
    return type;
}();

PyAmmoPitches::PyAmmoPitches(std::string name, const AmmoKey& key)
    : PyObjectPlus(&s_type_), pitches_(std::move(name), key)
{
    instances()[key] = this;
}

PyAmmoPitches::~PyAmmoPitches()
{
    const AmmoKey& key = pitches_.table().key();
    const auto it = instances().find(key);
    if (it != instances().end() && it->second == this) {
        instances().erase(it);
    } else {
        OV_LOGF(Logging::Level::Error, "PyAmmoPitches",
                "Instance for '%s' mass: %.3f, diameter %.3f, airDrag %.3f, speed %.3f is Absent in "
                "PyAmmoPitches::s_instances!!!\n",
                pitches_.table().name().c_str(), double(key.mass), double(key.diameter), double(key.airDragCoeff),
                double(key.speed));
    }
    for (auto& [fastKey, list] : fastPitches_) {
        list->decRef();
    }
}

PyAmmoPitches* PyAmmoPitches::find(const AmmoKey& key)
{
    const auto it = instances().find(key);
    return it == instances().end() ? nullptr : it->second;
}

bool PyAmmoPitches::FastKeyLess::operator()(const FastKey& a, const FastKey& b) const
{
    using ReverseBallistics::totalLess;
    const float left[] = {a.minimumDegrees, a.maximumDegrees, a.heightOverTarget};
    const float right[] = {b.minimumDegrees, b.maximumDegrees, b.heightOverTarget};
    for (int i = 0; i < 3; ++i) {
        if (totalLess(left[i], right[i])) {
            return true;
        }
        if (totalLess(right[i], left[i])) {
            return false;
        }
    }
    return false;
}

float PyAmmoPitches::getPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                              float targetHeight) const
{
    return pitches_.getPitch(shooterHeight, minimumDegrees, maximumDegrees, distance, targetHeight);
}

float PyAmmoPitches::getTimeToTarget(float shooterHeight, float distance, float targetHeight) const
{
    return pitches_.getTimeToTarget(shooterHeight, distance, targetHeight);
}

float PyAmmoPitches::getIdealPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                                   float targetHeight) const
{
    return pitches_.getIdealPitch(shooterHeight, minimumDegrees, maximumDegrees, distance, targetHeight);
}

bool PyAmmoPitches::isPointReachable(float shooterHeight, float distance, float targetHeight, float pitch) const
{
    return pitches_.isPointReachable(shooterHeight, distance, targetHeight, pitch);
}

PyObject* PyAmmoPitches::getFastPitches(float minimumDegrees, float maximumDegrees, float heightOverTarget)
{
    const FastKey key{minimumDegrees, maximumDegrees, heightOverTarget};
    auto it = fastPitches_.find(key);
    if (it == fastPitches_.end()) {
        const ReverseBallistics::PitchLimits limits = ReverseBallistics::pitchLimits(minimumDegrees, maximumDegrees);
        const ReverseBallistics::FastPitchList list(pitches_.table(), pitches_.correction(), limits.lo, limits.hi,
                                                    heightOverTarget);
        it = fastPitches_.emplace(key, new PyFastPitches(list)).first;
    }
    it->second->incRef();
    return it->second;
}

uint64_t PyAmmoPitches::totalBytesCount()
{
    uint64_t total = 0;
    for (const auto& [key, object] : instances()) {
        total += sizeof(PyAmmoPitches) + object->pitches_.table().bytesCount() + kCorrectionBytes +
                 kFastListBytes * object->fastPitches_.size();
    }
    return total;
}
