#pragma once

// Quenlo.SplashMesh: the splash boxes of a ship for scripts. One object
// combines the cached splash meshes of up to 256 models, each moved by the
// translation of its matrix and named with its suffix, and answers box,
// ray, point and nearest-box queries over them, computes the effective
// armour of a splash, marks boxes by name and draws them for debugging.

#include <Python.h>

#include <string>
#include <vector>

#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/physics/pyPhysics/py_hit_location.h"
#include "quenlo/physics/splash_mesh.h"

namespace Physics::pyPhysics {

inline constexpr size_t kMaxSplashModels = 256;

// Sequences of strings and of matrices as the factory and the nearest-box
// query take them: any sequence but a dictionary; a wrong element raises
// with the argument's name and " element".
struct StringList {
    std::vector<std::string> values;
};
int setData(PyObject* object, StringList& value, const char* name);
struct MatrixList {
    std::vector<Matrix> values;
};
int setData(PyObject* object, MatrixList& value, const char* name);

class PySplashMesh final : public PyObjectPlus {
public:
    PySplashMesh();

    PyObject* getIntersectedBoxes(Vector3 min, Vector3 max);
    PyObject* getDistanceToSplashBox(Vector3 point, std::string name);
    PyObject* getRayIntersectedArray(Vector3 origin, Vector3 direction);
    bool testDot(Vector3 point);
    std::string getSplashBoxNameAtPoint(Vector3 point);
    bool isValid();
    void draw(Vector3 position, float yaw, std::string name);
    PyObject* getSplashBoxes();
    PyObject* getSplashEffectiveArmor(Vector3 offset, Vector3 halfSize, AnyObject armour);
    PyObject* markNamedArmorBoxes(AnyObject names);
    std::string getNearestSplashBoxName(Vector3 point, StringList names);

    // Loads the named models' meshes and combines them (names beyond 256
    // load nothing).
    void build(const std::vector<std::string>& names, const std::vector<Matrix>& matrices,
               const std::vector<std::string>& suffixes);
    const SplashMesh& mesh() const { return mesh_; }

    static PyObject* _pyNew(PyTypeObject* type, PyObject* args, PyObject* kwargs);
    static PyTypeObject s_type_;

private:
    std::vector<CachedSplashMeshPtr> models_;
    SplashMesh mesh_;
    bool valid_ = false;
};

// The weighted armour of a splash at `offset` from a box of half size
// `halfSize`, the six armour values in the order +x, -x, +y, -y, +z, -z;
// -1 when the offset lies within the box on every axis.
float splashEffectiveArmor(const Vector3& offset, const Vector3& halfSize, const float (&armour)[6]);

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::StringList> {
    static constexpr const char* value = "OV::vector< OV::string >";
};
template <>
struct TypeName<Physics::pyPhysics::MatrixList> {
    static constexpr const char* value = "OV::vector< Matrix >";
};
} // namespace Script
