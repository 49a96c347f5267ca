#include "quenlo/physics/pyPhysics/py_splash_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "cstdmf/bounding_box.h"
#include "cstdmf/delayed_drawer.h"
#include "pyscript/matrix_provider.h"
#include "pyscript/script_data.h"

namespace Physics::pyPhysics {

namespace {

constexpr const char* kStringTypeName =
    "class std::basic_string<char,struct std::char_traits<char>,class "
    "std::allocator<char> >";

// The elements of a sequence (no dictionary), each read by `element`; false
// with the error of the first that fails.
template <class Element>
bool forEachElement(PyObject* object, Element element)
{
    const Py_ssize_t size = PyObject_Size(object);
    if (size < 0) {
        return false;
    }
    for (Py_ssize_t i = 0; i < size; ++i) {
        const ScriptObject item = ScriptObject::steal(PySequence_GetItem(object, i));
        if (!item || !element(item.get())) {
            return false;
        }
    }
    return true;
}

bool isSequence(PyObject* object)
{
    return object != nullptr && !PyDict_Check(object) && PySequence_Check(object);
}

int notASequence(const char* name, const char* elementType)
{
    PyErr_Format(PyExc_TypeError, "%s must be set to a sequence of %s", name, elementType);
    return -1;
}

// Strings of a sequence under the element name; false on the first failure.
bool readStrings(PyObject* object, const char* elementName, std::vector<std::string>& out)
{
    return forEachElement(object, [&](PyObject* item) {
        std::string text;
        if (Script::setData(item, text, elementName) != 0) {
            return false;
        }
        out.push_back(std::move(text));
        return true;
    });
}

bool insideHalfOpen(const SplashBox& box, const Vector3& p)
{
    return box.min.x <= p.x && p.x < box.max.x && box.min.y <= p.y && p.y < box.max.y && box.min.z <= p.z &&
           p.z < box.max.z;
}

PyObject* internedName(const std::string& name)
{
    return PyString_InternFromString(name.c_str());
}

// The twelve edges of a box under a matrix, into the deferred debug drawer.
void drawBox(const Vector3& min, const Vector3& max, const Matrix& m, uint32_t colour)
{
    DelayedDrawer* drawer = DelayedDrawer::instance();
    if (drawer == nullptr) {
        return;
    }
    std::array<DebugVertex, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vector3 p{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        corners[i] = {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                      p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                      p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], colour};
    }
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    DebugVertex* out = drawer->allocateBatch(24, 0);
    for (const auto& edge : edges) {
        *out++ = corners[edge[0]];
        *out++ = corners[edge[1]];
    }
}

using Script::asCFunction;
using Script::pyMethod;
constexpr int kFlags = METH_VARARGS | METH_KEYWORDS;

#define SPLASH_MESH_METHOD(name)                                                    \
    {                                                                               \
#name, asCFunction(&pyMethod <&PySplashMesh::name, #name>), kFlags, nullptr \
    }

PyMethodDef methods[] = {
    SPLASH_MESH_METHOD(getIntersectedBoxes),
    SPLASH_MESH_METHOD(getDistanceToSplashBox),
    SPLASH_MESH_METHOD(getRayIntersectedArray),
    SPLASH_MESH_METHOD(testDot),
    SPLASH_MESH_METHOD(getSplashBoxNameAtPoint),
    SPLASH_MESH_METHOD(isValid),
    SPLASH_MESH_METHOD(draw),
    SPLASH_MESH_METHOD(getSplashBoxes),
    SPLASH_MESH_METHOD(getSplashEffectiveArmor),
    SPLASH_MESH_METHOD(markNamedArmorBoxes),
    SPLASH_MESH_METHOD(getNearestSplashBoxName),
    {},
};

#undef SPLASH_MESH_METHOD

} // namespace

int setData(PyObject* object, StringList& value, const char* name)
{
    if (!isSequence(object)) {
        return notASequence(name, kStringTypeName);
    }
    const std::string elementName = std::string(name) + " element";
    std::vector<std::string> strings;
    if (!readStrings(object, elementName.c_str(), strings)) {
        return -1;
    }
    value.values = std::move(strings);
    return 0;
}

int setData(PyObject* object, MatrixList& value, const char* name)
{
    if (!isSequence(object)) {
        return notASequence(name, "class Matrix");
    }
    const std::string elementName = std::string(name) + " element";
    std::vector<Matrix> matrices;
    const bool read = forEachElement(object, [&](PyObject* item) {
        if (!MatrixProvider::Check(item)) {
            PyErr_Format(PyExc_TypeError, "%s must be a MatrixProvider", elementName.c_str());
            return false;
        }
        Matrix m = Matrix::identity();
        static_cast<MatrixProvider*>(static_cast<PyObjectPlus*>(item))->matrix(m);
        matrices.push_back(m);
        return true;
    });
    if (!read) {
        return -1;
    }
    value.values = std::move(matrices);
    return 0;
}

float splashEffectiveArmor(const Vector3& offset, const Vector3& halfSize, const float (&armour)[6])
{
    const float offsets[3] = {offset.x, offset.y, offset.z};
    const float halves[3] = {halfSize.x, halfSize.y, halfSize.z};
    float total = 0.f;
    float weighted = 0.f;
    for (int axis = 0; axis < 3; ++axis) {
        const float excess = std::fabs(offsets[axis]) - halves[axis];
        if (excess > 0.f) {
            total += excess;
            weighted += excess * armour[2 * axis + (offsets[axis] >= 0.f ? 0 : 1)];
        }
    }
    return total == 0.f ? -1.f : weighted / total;
}

PyTypeObject PySplashMesh::s_type_ = [] {
    PyTypeObject type = Script::makeType("PySplashMesh", sizeof(PySplashMesh));
    type.tp_methods = methods;
    type.tp_new = &PySplashMesh::_pyNew;
    return type;
}();

PySplashMesh::PySplashMesh() : PyObjectPlus(&s_type_) {}

PyObject* PySplashMesh::_pyNew(PyTypeObject*, PyObject* args, PyObject*)
{
    static constexpr const char* typeNames[] = {"OV::vector< OV::string >", "OV::vector< Matrix >",
                                                "OV::vector< OV::string >"};
    if (PyTuple_GET_SIZE(args) != 3) {
        return Script::raiseArgumentError("PySplashMesh", 3, 3, typeNames);
    }
    StringList names;
    MatrixList matrices;
    StringList suffixes;
    if (setData(PyTuple_GET_ITEM(args, 0), names, "() argument 1") != 0 ||
        setData(PyTuple_GET_ITEM(args, 1), matrices, "() argument 2") != 0 ||
        setData(PyTuple_GET_ITEM(args, 2), suffixes, "() argument 3") != 0) {
        return nullptr;
    }
    // Each model needs its matrix and its suffix: a shorter list would leave
    // models without a place or a name.
    if (names.values.size() <= kMaxSplashModels &&
        (matrices.values.size() < names.values.size() || suffixes.values.size() < names.values.size())) {
        PyErr_Format(PyExc_TypeError, "PySplashMesh() expects a matrix and a name suffix for each of the %d models",
                     int(names.values.size()));
        return nullptr;
    }
    auto* object = new PySplashMesh;
    object->build(names.values, matrices.values, suffixes.values);
    return object;
}

void PySplashMesh::build(const std::vector<std::string>& names, const std::vector<Matrix>& matrices,
                         const std::vector<std::string>& suffixes)
{
    if (names.size() > kMaxSplashModels) {
        return;
    }
    std::vector<const SplashMesh*> parts;
    for (const std::string& name : names) {
        models_.push_back(SplashMeshCache::get(name, true));
        valid_ = valid_ || models_.back()->loaded();
        parts.push_back(models_.back().get());
    }
    if (!parts.empty()) {
        mesh_.combine(parts.data(), matrices.data(), suffixes.data(), parts.size());
    }
}

PyObject* PySplashMesh::getIntersectedBoxes(Vector3 min, Vector3 max)
{
    PyObject* result = PyDict_New();
    if (result == nullptr || (min.x == max.x && min.y == max.y && min.z == max.z) || !valid_) {
        return result;
    }
    std::array<SplashBoxHit, kSplashQueryCapacity> hits;
    const uint32_t count = mesh_.intersectBox(min, max, hits.data());
    for (uint32_t i = 0; i < count; ++i) {
        const ScriptObject key = ScriptObject::steal(internedName(hits[i].box->name));
        const ScriptObject value = ScriptObject::steal(
            Py_BuildValue("(fff)", double(hits[i].volume), double(hits[i].underwaterVolume), double(hits[i].distance)));
        if (!key || !value || PyDict_SetItem(result, key.get(), value.get()) != 0) {
            Py_DECREF(result);
            return nullptr;
        }
    }
    return result;
}

PyObject* PySplashMesh::getDistanceToSplashBox(Vector3 point, std::string name)
{
    const auto& boxes = mesh_.boxes();
    const auto box = std::find_if(boxes.begin(), boxes.end(), [&name](const SplashBox& b) { return b.name == name; });
    if (!valid_ || box == boxes.end()) {
        PyErr_Format(PyExc_Exception, "PySplashMesh::getDistanceToSplashBox. HitLocation name %s is not found",
                     name.c_str());
        return nullptr;
    }
    const Vector3 towards{(box->min.x + box->max.x) * 0.5f - point.x, (box->min.y + box->max.y) * 0.5f - point.y,
                          (box->min.z + box->max.z) * 0.5f - point.z};
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    // At the centre there is no direction: the point is inside, at no
    // distance.
    if (length == 0.f) {
        return Script::getData(Vector3{0, 0, 0});
    }
    const Vector3 d{towards.x / length, towards.y / length, towards.z / length};
    float entry = 0.f;
    float exit = 0.f;
    BoundingBox{box->min, box->max}.clipLine(point, d, entry, exit);
    return Script::getData(Vector3{d.x * entry, d.y * entry, d.z * entry});
}

PyObject* PySplashMesh::getRayIntersectedArray(Vector3 origin, Vector3 direction)
{
    if (!valid_ || mesh_.nodes().empty()) {
        Py_RETURN_NONE;
    }
    std::array<SplashRayHit, kSplashQueryCapacity> hits;
    const uint32_t count = mesh_.intersectRay(0, origin, direction, hits.data(), kSplashQueryCapacity);
    if (count == 0) {
        Py_RETURN_NONE;
    }
    std::sort(hits.begin(), hits.begin() + count,
              [](const SplashRayHit& a, const SplashRayHit& b) { return a.t < b.t; });
    // Of two crossings at the same place, the one of another box than the
    // crossing before goes first.
    for (uint32_t i = 1; i + 1 < count; ++i) {
        if (std::fabs(hits[i].t - hits[i + 1].t) < 1.1920929e-7f && hits[i].box->name != hits[i - 1].box->name) {
            std::swap(hits[i], hits[i + 1]);
        }
    }
    PyObject* result = PyTuple_New(count);
    for (uint32_t i = 0; result != nullptr && i < count; ++i) {
        PyObject* pair = Py_BuildValue("(sf)", hits[i].box->name.c_str(), double(hits[i].t));
        if (pair == nullptr) {
            Py_DECREF(result);
            return nullptr;
        }
        PyTuple_SET_ITEM(result, i, pair);
    }
    return result;
}

bool PySplashMesh::testDot(Vector3 point)
{
    return valid_ && std::any_of(mesh_.boxes().begin(), mesh_.boxes().end(),
                                 [&point](const SplashBox& box) { return insideHalfOpen(box, point); });
}

std::string PySplashMesh::getSplashBoxNameAtPoint(Vector3 point)
{
    for (const SplashBox& box : mesh_.boxes()) {
        if (!box.armor && insideHalfOpen(box, point)) {
            return box.name;
        }
    }
    return {};
}

bool PySplashMesh::isValid()
{
    return valid_;
}

void PySplashMesh::draw(Vector3 position, float yaw, std::string name)
{
    if (!valid_) {
        return;
    }
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    Matrix m = Matrix::identity();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    for (const SplashBox& box : mesh_.boxes()) {
        drawBox(box.min, box.max, m, box.name == name ? 0xFFFFFF00u : 0xFF00A000u);
    }
}

PyObject* PySplashMesh::getSplashBoxes()
{
    PyObject* result = PyDict_New();
    if (result == nullptr || !valid_) {
        return result;
    }
    for (const SplashBox& box : mesh_.boxes()) {
        const ScriptObject key = ScriptObject::steal(internedName(box.name));
        const ScriptObject value =
            ScriptObject::steal(Py_BuildValue("(NN)", Script::getData(box.min), Script::getData(box.max)));
        if (!key || !value || PyDict_SetItem(result, key.get(), value.get()) != 0) {
            Py_DECREF(result);
            return nullptr;
        }
    }
    return result;
}

PyObject* PySplashMesh::getSplashEffectiveArmor(Vector3 offset, Vector3 halfSize, AnyObject armour)
{
    float values[6];
    size_t count = 0;
    // Six faces need six values: anything else would leave faces without one.
    const bool read = isSequence(armour.object.get()) && forEachElement(armour.object.get(), [&](PyObject* item) {
                          float value = 0.f;
                          if (Script::setData(item, value, "") != 0) {
                              return false;
                          }
                          if (count < 6) {
                              values[count] = value;
                          }
                          ++count;
                          return true;
                      });
    if (!read) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "getSplashEffectiveArmor() expects a sequence of six armour values");
        }
        return nullptr;
    }
    if (count != 6) {
        PyErr_Format(PyExc_TypeError, "getSplashEffectiveArmor() expects six armour values, got %d", int(count));
        return nullptr;
    }
    return Script::getData(splashEffectiveArmor(offset, halfSize, values));
}

// Every name given is taken, however many there are: a cut-off would leave
// boxes unmarked that the script named.
PyObject* PySplashMesh::markNamedArmorBoxes(AnyObject names)
{
    std::vector<std::string> marked;
    if (isSequence(names.object.get()) && !readStrings(names.object.get(), "", marked)) {
        return nullptr;
    }
    const std::unordered_set<std::string> set(marked.begin(), marked.end());
    for (size_t i = 0; i < mesh_.boxes().size(); ++i) {
        mesh_.setArmor(i, set.count(mesh_.boxes()[i].name) != 0);
    }
    Py_RETURN_TRUE;
}

std::string PySplashMesh::getNearestSplashBoxName(Vector3 point, StringList names)
{
    if (!valid_) {
        return {};
    }
    const std::unordered_set<std::string> set(names.values.begin(), names.values.end());
    const SplashBox* nearest = nullptr;
    float best = 3.4028235e38f;
    for (const SplashBox& box : mesh_.boxes()) {
        if (set.count(box.name) == 0) {
            continue;
        }
        const auto axis = [](float p, float min, float max) { return p > max ? p - max : p < min ? p - min : 0.f; };
        const float dx = axis(point.x, box.min.x, box.max.x);
        const float dy = axis(point.y, box.min.y, box.max.y);
        const float dz = axis(point.z, box.min.z, box.max.z);
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance < best) {
            best = distance;
            nearest = &box;
        }
    }
    return nearest != nullptr ? nearest->name : std::string();
}

namespace {
const PyFactoryMethodLink splashMeshLink("Quenlo", "SplashMesh", &PySplashMesh::s_type_);
} // namespace

} // namespace Physics::pyPhysics
