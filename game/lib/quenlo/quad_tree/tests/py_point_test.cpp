#include "quenlo/quad_tree/py_point.h"

#include <gtest/gtest.h>

#include "pyscript/tests/script_harness.h"

namespace {

TEST(PointToVector2, AWritableCopyOfTheMinePosition)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* first = quadtree::pointToVector2(3.5f, -2.f);
    PyObject* second = quadtree::pointToVector2(3.5f, -2.f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(PyDict_SetItemString(globals, "p", first), 0);
    ASSERT_EQ(PyDict_SetItemString(globals, "q", second), 0);
    Py_DECREF(first);
    Py_DECREF(second);
    ASSERT_EQ(ScriptHarness::run("import Math"), "");
    EXPECT_EQ(ScriptHarness::eval("(p.x, p.y, p.isReadOnly, p.isReference)"), "(3.5, -2.0, False, False)");
    EXPECT_EQ(ScriptHarness::eval("type(p) is Math.Vector2"), "True");
    ASSERT_EQ(ScriptHarness::run("p.x = 7"), "");
    EXPECT_EQ(ScriptHarness::eval("(p.x, q.x)"), "(7.0, 3.5)");
    ASSERT_EQ(ScriptHarness::run("del p, q"), "");
}

} // namespace
