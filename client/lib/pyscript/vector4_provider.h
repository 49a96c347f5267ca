#pragma once

// Vector4 providers: the four-component counterpart of matrix providers
// (matrix_provider.h). Engine objects that take an animated or computed
// value hold a Vector4ProviderPtr and evaluate it each time they use it.
// Wherever a provider is expected, a script may pass a plain vector: the
// conversion wraps it in a new Vector4Basic.

#include <vector>

#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector4.h"
#include "pyscript/new_reference.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"

class Vector4Provider : public PyObjectPlus {
public:
    ~Vector4Provider() override;

    virtual void tick(float dTime);
    // Writes the current value. Unless a provider says otherwise it writes
    // all of `out`.
    virtual void output(Vector4& out) const = 0;

    // Evaluates `input` for a provider that depends on it, within the depth
    // limit of provider graphs (provider_depth.h).
    static void evaluate(const Vector4Provider& input, Vector4& out);

    static bool Check(PyObject* object);

    static std::vector<Vector4Provider*> s_tickList;
    static PyTypeObject s_type_;

protected:
    Vector4Provider(PyTypeObject* type, bool tickable);

private:
    const bool tickable_;
};

using Vector4ProviderPtr = SmartPointer<Vector4Provider>;

// A constant value.
class Vector4Basic final : public Vector4Provider {
public:
    explicit Vector4Basic(const Vector4& value = Vector4());

    void output(Vector4& out) const override;

    // A new Vector4Basic when `object` converts to a Vector4; else the object
    // itself. A new reference either way (null stays null).
    static PyObject* create(PyObject* object);

    Vector4 value;

    static PyTypeObject s_type_;
};

// Converters of provider references (found by argument-dependent lookup).
//
// The Vector4 provider conversion: a plain vector becomes a new
// Vector4Basic; None empties the reference; anything but a provider raises
// TypeError "<name> must be set to a Vector4Provider or None".
int setData(PyObject* object, Vector4ProviderPtr& value, const char* name);
PyObject* getData(const Vector4ProviderPtr& value);
// The same, accepting only a Vector4Basic ("<name> must be set to a
// Vector4Basic or None", always named "debugWorldVelocity").
int setData(PyObject* object, SmartPointer<Vector4Basic>& value, const char* name);
PyObject* getData(const SmartPointer<Vector4Basic>& value);

namespace Script {
template <>
struct TypeName<Vector4ProviderPtr> {
    static constexpr const char* value = "Vector4ProviderPtr";
};
} // namespace Script
