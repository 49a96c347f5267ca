#include "entitydef_script/client_entity_component.h"

#include <gtest/gtest.h>

#include "entitydef_script/simple_client_entity.h"
#include "fleet_fixture.h"

namespace {

using EntityDefTest::eval;

TEST(ClientEntityComponent, EntityAndIsActiveAttributes)
{
    FleetTest::Fleet fleet;
    const OV::EntityDescription& engine = *fleet.description().findComponent("engine");
    ScriptObject entity = EntityDefTest::value("Fleet.Ship()");
    ScriptObject component = OV::ClientEntityComponent::create(&OV::ClientEntityComponent::s_type_, entity, &engine,
                                                               engine.clientMethods().methods());
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyDict_SetItemString(main, "component", component.get());
    PyDict_SetItemString(main, "owner", entity.get());

    EXPECT_EQ(eval("component.entity is owner"), "True");
    EXPECT_EQ(eval("setattr(component, 'entity', None)"),
              "TypeError: Sorry, the attribute entity in ClientEntityComponent is read-only");
    EXPECT_EQ(eval("component.isActive"), "True");
    EXPECT_EQ(eval("(setattr(component, 'isActive', 0), component.isActive)[1]"), "False");
    EXPECT_EQ(eval("(setattr(component, 'isActive', 'TRUE'), component.isActive)[1]"), "True");
    EXPECT_EQ(eval("setattr(component, 'isActive', [])"), "TypeError: isActive must be set to a bool");
    EXPECT_EQ(eval("component.isActive"), "True") << "a refused value leaves the flag";

    auto& object = *static_cast<OV::ClientEntityComponent*>(component.get());
    for (const char* name : {"__init__", "onDestroy", "onRestore"}) {
        EXPECT_TRUE(object.isAlwaysActive(name)) << name;
    }
    EXPECT_FALSE(object.isAlwaysActive("spin"));

    PyDict_DelItemString(main, "owner");
    entity.reset();
    EXPECT_EQ(eval("component.entity"), "None");
    EXPECT_EQ(eval("component.entity"), "None") << "gone for good";
    PyDict_DelItemString(main, "component");
}

TEST(ClientEntityComponent, ScriptClassesDeriveAndTheirMethodsFollowIsActive)
{
    FleetTest::Fleet fleet;
    const OV::EntityDescription& engine = *fleet.description().findComponent("engine");
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyDict_SetItemString(main, "ComponentBase", reinterpret_cast<PyObject*>(&OV::ClientEntityComponent::s_type_));
    ScriptObject scriptClass = EntityDefTest::value(
        "type('EngineComponent', (ComponentBase,), {'spin': lambda self, n: Fleet.calls.append(('spin', n))})");
    ScriptObject component = OV::ClientEntityComponent::create(reinterpret_cast<PyTypeObject*>(scriptClass.get()),
                                                               fleet.ship(), &engine, engine.clientMethods().methods());
    ASSERT_TRUE(component);
    PyObject_SetAttrString(fleet.ship().get(), "engine", component.get());
    EXPECT_EQ(eval("(setattr(ship.engine, 'note', 1), ship.engine.note, ship.engine.entity is ship)"),
              "(None, 1, True)")
        << "instances of script classes have their own attributes";

    const int spin = engine.clientMethods().find("spin")->exposedID();
    const auto call = [&](const char* argument) {
        OV::SimpleClientEntity::methodEvent(fleet.ship(), fleet.description(), spin, *FleetTest::streamOf(argument),
                                            {});
    };
    call("\x01");
    EXPECT_EQ(eval("ship.engine.isActive"), "True");
    PyObject_SetAttrString(component.get(), "isActive", Py_False);
    call("\x02");
    EXPECT_EQ(FleetTest::calls(), "[('spin', 1)]") << "an inactive component skips methods not always active";
    PyObject_SetAttrString(fleet.ship().get(), "engine", Py_None);
}

} // namespace
