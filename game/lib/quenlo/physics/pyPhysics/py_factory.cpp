#include "quenlo/physics/pyPhysics/py_factory.h"

#include <array>

#include "cstdmf/log.h"
#include "pyscript/matrix_provider.h"
#include "pyscript/script_data.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/pyPhysics/body_id.h"
#include "quenlo/physics/pyPhysics/py_hit_location.h"
#include "quenlo/physics/pyPhysics/script_body_callbacks.h"
#include "quenlo/physics/pyPhysics/world_sources.h"

namespace Physics::pyPhysics {

namespace {

struct Entry {
    CollisionModelPtr model;
    Matrix matrix;
    uint32_t armour = 0;
};

// One entry of the description; false (error set or not) when it breaks the
// rules.
bool readEntry(PyObject* item, bool armour, Entry& entry, const WorldSources* sources)
{
    if (PyDict_Check(item) || !PySequence_Check(item) || PySequence_Size(item) != (armour ? 3 : 2)) {
        return false;
    }
    const ScriptObject model = ScriptObject::steal(PySequence_GetItem(item, 0));
    const ScriptObject provider = ScriptObject::steal(PySequence_GetItem(item, 1));
    if (!model || !provider) {
        return false;
    }
    if (model.get() != Py_None && (sources == nullptr || !sources->isModel(model.get()))) {
        return false;
    }
    if (!MatrixProvider::Check(provider.get())) {
        return false;
    }
    static_cast<MatrixProvider*>(static_cast<PyObjectPlus*>(provider.get()))->matrix(entry.matrix);
    if (armour) {
        const ScriptObject id = ScriptObject::steal(PySequence_GetItem(item, 2));
        if (!id || Script::setData(id.get(), entry.armour, "armour id") != 0) {
            return false;
        }
    }
    if (model.get() != Py_None) {
        entry.model = sources->collisionModel(model.get(), armour ? "hit_locations" : "default");
    }
    return true;
}

// The usable entries of the description in order; false for a bad one.
bool readEntries(PyObject* description, bool armour, std::vector<Entry>& entries)
{
    if (description == nullptr || PyDict_Check(description) || !PySequence_Check(description)) {
        return false;
    }
    const Py_ssize_t size = PySequence_Size(description);
    if (size < 0 || size_t(size) > kMaxDescriptionEntries) {
        return false;
    }
    const WorldSources* sources = worldSources();
    for (Py_ssize_t i = 0; i < size; ++i) {
        const ScriptObject item = ScriptObject::steal(PySequence_GetItem(description, i));
        Entry entry;
        entry.matrix = Matrix::identity();
        if (!item || !readEntry(item.get(), armour, entry, sources)) {
            return false;
        }
        if (entry.model) {
            entries.push_back(std::move(entry));
        }
    }
    return true;
}

bool isIdentity(const Matrix& m)
{
    const Matrix identity = Matrix::identity();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m.m[r][c] != identity.m[r][c]) {
                return false;
            }
        }
    }
    return true;
}

PyObject* bodyId(uint64_t id)
{
    return PyLong_FromUnsignedLongLong(id);
}

// The shared part of the two body factories: the space, then the model;
// 0 without a body.
template <class Create>
PyObject* createBody(const char* factory, SpaceID space, PyObject* description, Create create)
{
    const WorldSources* sources = worldSources();
    const PhysicsSpacePtr found = sources != nullptr ? sources->findSpace(space.value) : PhysicsSpacePtr();
    CollisionModelPtr model;
    if (!createCollisionModel(description, false, model)) {
        return bodyId(0);
    }
    if (!found) {
        OV_LOGF(Logging::Level::Error, "Other", "Quenlo.%s(): invalid space id: %d\n", factory, int(space.value));
        return bodyId(0);
    }
    if (!model) {
        return bodyId(0);
    }
    PhysicsManager& manager = PhysicsManager::instance();
    const uint64_t id = create(manager);
    manager.initBody(id, found, model);
    return bodyId(id);
}

PyObject* createShipPhysics(ScriptObject owner, SpaceID space, AnyObject description)
{
    return createBody("ShipPhysics", space, description.object.get(), [&owner](PhysicsManager& manager) {
        const uint64_t id = manager.createShipPhysics();
        scriptCallbacks(*manager.getBodyPhysics(id)).owner = owner;
        return id;
    });
}

PyObject* createBodyPhysics(SpaceID space, AnyObject description)
{
    return createBody("BodyPhysics", space, description.object.get(),
                      [](PhysicsManager& manager) { return manager.createBodyPhysics(); });
}

PyObject* createHitLocationObject(PyObject* description, bool armour)
{
    CollisionModelPtr model;
    if (!createCollisionModel(description, armour, model)) {
        return nullptr;
    }
    if (!model) {
        Py_RETURN_NONE;
    }
    return new PyHitLocation(model);
}

PyObject* createHitLocation(AnyObject description)
{
    return createHitLocationObject(description.object.get(), true);
}

PyObject* createCollisionModelObject(AnyObject description)
{
    return createHitLocationObject(description.object.get(), false);
}

// Each factory under two names, both reaching the wrapper named after the
// first.
template <auto Function, Script::FixedString Name>
struct FactoryLinks {
    explicit FactoryLinks(const char* alias)
        : primary("Quenlo", Name.text, &Script::pyFunction<Function, Name, "Other">),
          twin("Quenlo", alias, &Script::pyFunction<Function, Name, "Other">)
    {
    }
    PyModuleMethodLink primary;
    PyModuleMethodLink twin;
};

const FactoryLinks<&createShipPhysics, "py_createShipPhysics"> shipPhysicsLinks("ShipPhysics");
const FactoryLinks<&createBodyPhysics, "py_createBodyPhysics"> bodyPhysicsLinks("BodyPhysics");
const FactoryLinks<&createHitLocation, "py_createHitLocation"> hitLocationLinks("HitLocation");
const FactoryLinks<&createCollisionModelObject, "py_createCollisionModel"> collisionModelLinks("CollisionModel");

} // namespace

bool createCollisionModel(PyObject* description, bool armour, CollisionModelPtr& out)
{
    std::vector<Entry> entries;
    if (!readEntries(description, armour, entries)) {
        PyErr_SetString(PyExc_TypeError, armour ? "invalid parameters, models, matrices and armor id list expected"
                                                : "invalid parameters, models and matrices list expected");
        return false;
    }
    if (entries.empty()) {
        out = nullptr;
        return true;
    }
    if (!armour && entries.size() == 1 && isIdentity(entries[0].matrix)) {
        out = entries[0].model;
        return true;
    }
    std::vector<const CollisionModel*> models;
    std::vector<Matrix> matrices;
    for (const Entry& entry : entries) {
        models.push_back(entry.model.get());
        matrices.push_back(entry.matrix);
    }
    CollisionModel::ShapeCallback writeArmour;
    if (armour) {
        writeArmour = [&entries](ConvexShape& shape, size_t source) {
            for (Face& face : shape.faces) {
                face.material = armourFaceWord(face.material, entries[source].armour);
            }
        };
    }
    out = CollisionModel::combine(models.data(), matrices.data(), entries.size(), writeArmour);
    return true;
}

} // namespace Physics::pyPhysics
