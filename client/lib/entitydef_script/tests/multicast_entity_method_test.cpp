#include "entitydef_script/multicast_entity_method.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef_script/client_entity_component.h"
#include "entitydef_script/type_importer.h"
#include "fleet_fixture.h"

namespace {

using EntityDefTest::eval;
using Logging::testing::ScopedCapture;

TEST(TypeImporter, ImportsTheClassOfTheModulesName)
{
    ScriptObject turret = EntityDefTest::value("__import__('Turret').Turret");
    auto* turretType = reinterpret_cast<PyTypeObject*>(turret.get());
    ScriptObject fallback = ScriptObject::borrow(Py_None);
    EXPECT_EQ(OV::EntityDefScript::importType("Turret", &PyBaseObject_Type, fallback).get(), turret.get());
    EXPECT_EQ(OV::EntityDefScript::importType("Turret", turretType, fallback).get(), turret.get())
        << "the base class itself is accepted";

    ScopedCapture capture;
    EXPECT_EQ(OV::EntityDefScript::importType("Hull", &PyBaseObject_Type, fallback).get(), Py_None);
    EXPECT_EQ(capture.matching("importType: Couldn't access Hull.Hull\n").size(), 1u);
    EXPECT_EQ(OV::EntityDefScript::importType("Wrong", turretType, fallback).get(), Py_None);
    EXPECT_EQ(capture.matching("importType: Wrong does not derive from Turret\n").size(), 1u);
    EXPECT_EQ(OV::EntityDefScript::importType("Nowhere", turretType, fallback).get(), Py_None);
    EXPECT_EQ(capture.matching("importType: Couldn't import module Nowhere\n").size(), 1u);
}

TEST(MulticastEntityMethod, CallsEveryCallableInDeclaredArgumentOrder)
{
    OV::MethodDescription method;
    ASSERT_TRUE(method.parse("Ship",
                             TypeTest::xmlSection("<volley><Args><a> INT8 </a><b> INT8 </b></Args>"
                                                  "<IsMulticast> true </IsMulticast></volley>"),
                             OV::MethodDescription::kClient, nullptr));
    PyRun_SimpleString(
        "volleys = []\n"
        "def first(a, b):\n"
        "    volleys.append(('first', a, b))\n"
        "    raise ValueError('first')\n"
        "def second(a, b):\n"
        "    volleys.append(('second', a, b))\n");
    ScriptObject functions = EntityDefTest::value("[first, second, second]");
    ScriptObject multicast = ScriptObject::steal(new OV::MulticastEntityMethod(method, functions));
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "volley", multicast.get());

    ScopedCapture capture;
    EXPECT_EQ(eval("volley(1, b=2)"), "RuntimeError: Call to script entity method failed");
    EXPECT_EQ(eval("volleys"), "[('first', 1, 2), ('second', 1, 2), ('second', 1, 2)]");
    EXPECT_EQ(eval("volley(1, c=2)"), "TypeError: Failed to find argument 'b'");
    PyRun_SimpleString("del volley\n");
}

TEST(MulticastEntityMethod, InactiveComponentsAcceptOnlyAlwaysActiveMethods)
{
    FleetTest::Fleet fleet;
    const OV::EntityDescription& engine = *fleet.description().findComponent("engine");
    ScriptObject component = OV::ClientEntityComponent::create(&OV::ClientEntityComponent::s_type_, fleet.ship(),
                                                               &engine, engine.clientMethods().methods());
    auto& object = *static_cast<OV::ClientEntityComponent*>(component.get());
    EXPECT_TRUE(OV::ClientEntityComponent::isMethodActive(component.get(), "spin"));
    object.isActive = false;
    EXPECT_FALSE(OV::ClientEntityComponent::isMethodActive(component.get(), "spin"));
    EXPECT_TRUE(OV::ClientEntityComponent::isMethodActive(component.get(), "onDestroy"));
    EXPECT_FALSE(OV::ClientEntityComponent::isMethodActive(fleet.ship().get(), "hit")) << "not a component";

    ScriptObject components = EntityDefTest::value("{}");
    PyDict_SetItemString(components.get(), "engine", component.get());
    ScriptObject list = OV::MulticastEntityMethod::callables(fleet.ship(), components, "hit");
    EXPECT_EQ(PyList_GET_SIZE(list.get()), 1) << "only the entity's own method";
}

} // namespace
