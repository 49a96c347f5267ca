#include "entitydef_script/client_entity_component.h"

#include <gtest/gtest.h>

#include "fleet_fixture.h"

namespace {

using EntityDefTest::eval;

TEST(ClientEntityComponent, EntityAndIsActiveAttributes)
{
    FleetTest::Fleet fleet;
    const OV::EntityDescription& engine = *fleet.description().findComponent("engine");
    ScriptObject entity = EntityDefTest::value("Fleet.Ship()");
    ScriptObject component = ScriptObject::steal(new OV::ClientEntityComponent(
        &OV::ClientEntityComponent::s_type_, entity, &engine, engine.clientMethods().methods()));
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

    auto& object = *static_cast<OV::ClientEntityComponent*>(static_cast<PyObjectPlus*>(component.get()));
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

} // namespace
