#include "pyscript/py_object_plus.h"

#include <gtest/gtest.h>

#include "pyscript/internal/address_text.h"
#include "pyscript/py_module_link.h"
#include "pyscript/script.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

int destroyed = 0;

class PyCounted final : public PyObjectPlus {
public:
    PyCounted() : PyObjectPlus(&s_type_) {}
    ~PyCounted() override { ++destroyed; }

    static PyTypeObject s_type_;
};

PyTypeObject PyCounted::s_type_ = Script::makeType("PyCounted", sizeof(PyCounted));

// Never registered in a module: its first object readies it.
class PyUnlisted final : public PyObjectPlus {
public:
    PyUnlisted() : PyObjectPlus(&s_type_) {}
    static PyTypeObject s_type_;
};

PyTypeObject PyUnlisted::s_type_ = Script::makeType("PyUnlisted", sizeof(PyUnlisted));

const PyFactoryMethodLink countedLink("objecttest", "Counted", &PyCounted::s_type_);

TEST(PyObjectPlus, ReprShowsTheTypeAndAddress)
{
    auto* object = new PyCounted;
    PyObject* text = PyObject_Repr(object);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(PyString_AsString(text)),
              "objecttest.Counted at " + Script::addressText(static_cast<PyObject*>(object)));
    EXPECT_EQ(Script::addressText(static_cast<PyObject*>(object)).size(), 18u);
    Py_DECREF(text);
    Py_DECREF(object);
}

TEST(PyObjectPlus, ScriptsCanNeitherConstructNorSubclassEngineTypes)
{
    ASSERT_EQ(run("import objecttest"), "");
    EXPECT_EQ(eval("objecttest.Counted()"),
              "TypeError: objecttest.Counted() Cannot directly construct objects of this type");
    EXPECT_EQ(run("class Mine(objecttest.Counted): pass").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("objecttest.Counted.__new__(objecttest.Counted)"),
              "TypeError: objecttest.Counted() Cannot directly construct objects of this type");
}

TEST(PyObjectPlus, AnUnregisteredTypeIsReadiedByItsFirstObject)
{
    ASSERT_FALSE(PyUnlisted::s_type_.tp_flags & Py_TPFLAGS_READY);
    auto* object = new PyUnlisted;
    EXPECT_TRUE(PyUnlisted::s_type_.tp_flags & Py_TPFLAGS_READY);
    EXPECT_EQ(object->refCount(), 1);
    PyObject* main = PyImport_AddModule("__main__");
    PyModule_AddObject(main, "unlisted", object);
    EXPECT_EQ(eval("type(unlisted).__name__"), "'PyUnlisted'");
    EXPECT_EQ(eval("isinstance(unlisted, object)"), "True");
    EXPECT_EQ(run("del unlisted"), "");
}

TEST(PyObjectPlus, TheLastScriptReferenceDestroysTheNativeObject)
{
    destroyed = 0;
    PyObject* main = PyImport_AddModule("__main__");
    PyModule_AddObject(main, "counted", new PyCounted);
    ASSERT_EQ(run("held = [counted]\ndel counted"), "");
    EXPECT_EQ(destroyed, 0);
    ASSERT_EQ(run("del held"), "");
    EXPECT_EQ(destroyed, 1);
}

TEST(PyObjectPlus, ReadOnlyAttributesRefuseWrites)
{
    auto* object = new PyCounted;
    char name[] = "rotation";
    EXPECT_EQ(Script::readOnlyAttribute(object, Py_None, name), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: Sorry, the attribute rotation in objecttest.Counted is read-only");
    Py_DECREF(object);
}

TEST(PyObjectPlus, ReduceToFactoryNamesAFactoryOfOVp)
{
    PyObject* factories = Script::getOrCreateModule("_OVp");
    ASSERT_NE(factories, nullptr);
    Py_DECREF(factories);
    ASSERT_EQ(run("import _OVp\n_OVp.Rebuild = lambda *a: a\n"), "");
    PyObject* pair = Script::reduceToFactory("Rebuild", Py_BuildValue("(i)", 5));
    ASSERT_NE(pair, nullptr);
    PyObject* main = PyImport_AddModule("__main__");
    PyModule_AddObject(main, "pair", pair);
    EXPECT_EQ(eval("pair[0] is _OVp.Rebuild and pair[1] == (5,)"), "True");

    PyObject* args = Py_BuildValue("(s)", "released");
    Py_INCREF(args);
    const Py_ssize_t before = args->ob_refcnt;
    EXPECT_EQ(Script::reduceToFactory("NoSuchFactory", args), nullptr);
    EXPECT_EQ(ScriptTest::takeError(), "AttributeError: 'module' object has no attribute 'NoSuchFactory'");
    EXPECT_EQ(args->ob_refcnt, before - 1);
    Py_DECREF(args);
    EXPECT_EQ(Script::reduceToFactory("Rebuild", nullptr), nullptr);
}

} // namespace
