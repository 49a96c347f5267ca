#include <gtest/gtest.h>

#include <Python.h>

#include "pyscript/tests/script_harness.h"
#include "quenlo/py_depth_of_field.h"
#include "quenlo/py_overview_objects.h"

namespace {

TEST(ScriptModules, AllFiveExistAtStart)
{
    EXPECT_EQ(ScriptHarness::run("import Quenlo, Orvane, Math, DepthOfField, OverviewObjects"), "");
}

TEST(OverviewObjects, DrawStatusAndTransform)
{
    ASSERT_EQ(ScriptHarness::run("import OverviewObjects, Quenlo, Math"), "");
    EXPECT_EQ(ScriptHarness::eval("OverviewObjects.getBoundingBoxDrawStatus()"), "False");
    ASSERT_EQ(ScriptHarness::run("OverviewObjects.setBoundingBoxDrawStatus(True)"), "");
    EXPECT_EQ(ScriptHarness::eval("OverviewObjects.getBoundingBoxDrawStatus()"), "True");
    EXPECT_TRUE(OverviewObjects::boundingBoxDrawStatus());

    ASSERT_EQ(ScriptHarness::run("b = Quenlo.BoundingBox()\nb.setBounds((0, 0, 0), (1, 2, 3))\n"
                                 "m = Math.Matrix()\nm.setTranslate((5, 0, 0))\n"
                                 "OverviewObjects.setTransform(b, m)\ndel b, m"),
              "");
    const auto transform = OverviewObjects::transform();
    ASSERT_TRUE(transform.has_value());
    EXPECT_EQ(transform->box.max, Vector3(1, 2, 3));
    EXPECT_EQ(transform->matrix.m[3][0], 5.f);
    ASSERT_EQ(ScriptHarness::run("OverviewObjects.clearTransform()"), "");
    EXPECT_FALSE(OverviewObjects::transform().has_value());

    EXPECT_EQ(ScriptHarness::eval("OverviewObjects.setTransform(None, Math.Matrix())"),
              "TypeError: () argument 1 must be set to a PyBoundingBox");
    EXPECT_EQ(ScriptHarness::eval("OverviewObjects.setBoundingBoxDrawStatus()"),
              "TypeError: setBoundingBoxDrawStatus() expects 1 argument of type bool");
    ASSERT_EQ(ScriptHarness::run("OverviewObjects.setBoundingBoxDrawStatus(False)"), "");
}

TEST(DepthOfField, PropertiesByName)
{
    ASSERT_EQ(ScriptHarness::run("import DepthOfField"), "");
    ASSERT_EQ(ScriptHarness::run("DepthOfField.setPropertyValue('focus', 12.5)"), "");
    EXPECT_EQ(ScriptHarness::eval("DepthOfField.getPropertyValue('focus')"), "12.5");
    ASSERT_EQ(ScriptHarness::run("DepthOfField.setProperties({'blur': 2, 'focus': 3.0})"), "");
    EXPECT_EQ(ScriptHarness::eval("sorted(DepthOfField.getAllProperties().items())"), "[('blur', 2), ('focus', 3.0)]");
    PyObject* blur = DepthOfField::property("blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(PyInt_AsLong(blur), 2);
    Py_DECREF(blur);
    EXPECT_EQ(DepthOfField::property("missing"), nullptr);

    EXPECT_EQ(ScriptHarness::eval("DepthOfField.getPropertyValue('missing')"),
              "KeyError: \"no depth of field property 'missing'\"");
    EXPECT_EQ(ScriptHarness::eval("DepthOfField.setProperties({'a': 1, 5: 2})"),
              "TypeError: () argument 1 keys must be strings");
    EXPECT_EQ(ScriptHarness::eval("'a' in DepthOfField.getAllProperties()"), "False");
    EXPECT_EQ(ScriptHarness::eval("DepthOfField.setProperties([])"),
              "TypeError: () argument 1 must be set to a ScriptDict object. Got list type instead.");
}

} // namespace
