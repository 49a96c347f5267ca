#pragma once

// A world for the factories: a fake space under one id and a small script
// model type whose named collision models the tests build from blobs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pyscript/py_object_plus.h"
#include "quenlo/physics/pyPhysics/world_sources.h"
#include "quenlo/physics/tests/fake_space.h"

namespace PhysicsScriptTest {

class TestModel final : public PyObjectPlus, public Physics::MotorModel {
public:
    TestModel() : PyObjectPlus(&s_type_) {}

    std::optional<BoundingBox> visualBounds() const override { return bounds; }
    bool visible() const override { return true; }

    std::vector<std::pair<std::string, Physics::CollisionModelPtr>> collisionModels;
    std::optional<BoundingBox> bounds;

    static PyTypeObject s_type_;
};

inline PyTypeObject TestModel::s_type_ = Script::makeType("TestModel", sizeof(TestModel));

class FakeWorld final : public Physics::pyPhysics::WorldSources {
public:
    explicit FakeWorld(int32_t spaceId = 7) : spaceId_(spaceId) { Physics::pyPhysics::setWorldSources(this); }
    ~FakeWorld() override { Physics::pyPhysics::setWorldSources(nullptr); }
    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    Physics::PhysicsSpacePtr findSpace(int32_t spaceId) const override
    {
        ++spaceLookups;
        return spaceId == spaceId_ ? space : Physics::PhysicsSpacePtr();
    }
    bool isModel(PyObject* object) const override { return PyObject_TypeCheck(object, &TestModel::s_type_); }
    Physics::CollisionModelPtr collisionModel(PyObject* model, std::string_view name) const override
    {
        for (const auto& [modelName, collision] :
             static_cast<TestModel*>(static_cast<PyObjectPlus*>(model))->collisionModels) {
            if (modelName == name) {
                return collision;
            }
        }
        return nullptr;
    }
    const Physics::MotorModel* motorModel(PyObject* model) const override
    {
        return static_cast<TestModel*>(static_cast<PyObjectPlus*>(model));
    }
    Physics::MotorSurroundings* motorSurroundings() const override { return nullptr; }

    Physics::PhysicsSpacePtr space{new PhysicsTest::FakeSpace(100.f, 7)};
    mutable int spaceLookups = 0;

private:
    int32_t spaceId_;
};

// A new script model with the named collision models, bound to `name` in
// __main__ (which holds the one reference).
inline TestModel* bindModel(const std::string& name,
                            std::vector<std::pair<std::string, Physics::CollisionModelPtr>> collisionModels)
{
    auto* model = new TestModel;
    model->collisionModels = std::move(collisionModels);
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyDict_SetItemString(globals, name.c_str(), model);
    Py_DECREF(model);
    return model;
}

} // namespace PhysicsScriptTest
