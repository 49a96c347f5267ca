#pragma once

// A small entity type of the tests' own, "Ship" with one component
// "engine", parsed from a definition tree, and the script classes that
// play the entity and its component.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cstdmf/memory_ostream.h"
#include "entitydef/data_types/tests/definition_tree.h"
#include "entitydef/entity_description_map.h"
#include "entitydef/tests/script_harness.h"

namespace FleetTest {

inline constexpr const char* kFleetModule =
    "calls = []\n"
    "class Engine(object):\n"
    "    def set_rpm(self, old):\n"
    "        calls.append(('engine.set_rpm', old, self.rpm))\n"
    "    def spin(self, n):\n"
    "        calls.append(('spin', n))\n"
    "class Ship(object):\n"
    "    def __init__(self):\n"
    "        self.engine = Engine()\n"
    "    def set_hp(self, old):\n"
    "        calls.append(('set_hp', old, self.hp))\n"
    "    def reset_name(self, old):\n"
    "        calls.append(('reset_name', old, self.name))\n"
    "    def set_name(self, old):\n"
    "        calls.append(('set_name', old))\n"
    "    def setNested_arr(self, path, old):\n"
    "        calls.append(('setNested_arr', path, old))\n"
    "    def set_plain(self, old):\n"
    "        calls.append(('set_plain', old))\n"
    "    def hit(self, n):\n"
    "        calls.append(('hit', n))\n"
    "    def quiet(self):\n"
    "        return 1\n"
    "    def one(self):\n"
    "        return 5\n"
    "    def two(self):\n"
    "        return [1, 2]\n"
    "    def pair(self):\n"
    "        return (3, 4)\n"
    "    def later(self):\n"
    "        return pending\n"
    "    def broken(self):\n"
    "        raise RuntimeError('broken')\n";

inline std::string property(const std::string& name, const std::string& type, const std::string& flags)
{
    return "<" + name + "><Type> " + type + " </Type><Flags> " + flags + " </Flags></" + name + ">";
}

// Ship: hp INT32, name STRING, arr ARRAY of INT8, plain ARRAY of INT8 (a
// setNested_ hook missing), gold a base property; client methods; the
// component engine with rpm INT16 and the method spin.
class Fleet {
public:
    Fleet()
    {
        tree_.entity("Ship", "<Properties>" + property("gold", "INT8", "BASE_AND_CLIENT") +
                                 property("hp", "INT32", "ALL_CLIENTS") + property("name", "STRING", "ALL_CLIENTS") +
                                 property("arr", "ARRAY <of> INT8 </of>", "ALL_CLIENTS") +
                                 property("plain", "ARRAY <of> INT8 </of>", "OWN_CLIENT") +
                                 "</Properties><ClientMethods><hit><Arg> INT8 </Arg></hit>"
                                 "<one><ReturnValues><v> INT8 </v></ReturnValues></one>"
                                 "<two><ReturnValues><a> INT8 </a><b> INT8 </b></ReturnValues></two>"
                                 "<pair><ReturnValues><a> INT8 </a><b> INT8 </b></ReturnValues></pair>"
                                 "<later><ReturnValues><v> INT8 </v></ReturnValues></later>"
                                 "<broken><ReturnValues><v> INT8 </v></ReturnValues></broken>"
                                 "<quiet/><missing><Arg> INT32 </Arg></missing></ClientMethods>");
        tree_.write("components.xml", "<root><engine/></root>");
        tree_.write("component_defs/engine.def",
                    "<root><ofOVComponent><client/></ofOVComponent><ofEntity><Ship/></ofEntity>"
                    "<Properties>" +
                        property("rpm", "INT16", "OWN_CLIENT") +
                        "</Properties><ClientMethods><spin><Arg> INT8 </Arg></spin></ClientMethods></root>");
        EXPECT_TRUE(map_.parse(
            TypeTest::xmlSection("<root><ClientServerEntities><Ship/></ClientServerEntities></root>"), "client"));
        PyRun_SimpleString("import Fleet\nFleet.calls[:] = []\n");
        ship_ = EntityDefTest::value("Fleet.Ship()");
        components_ = EntityDefTest::value("{}");
        PyDict_SetItemString(components_.get(), "engine", PyObject_GetAttrString(ship_.get(), "engine"));
        PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "ship", ship_.get());
    }

    const OV::EntityDescription& description() const { return map_.entityDescription(0); }
    const ScriptObject& ship() const { return ship_; }
    const ScriptObject& components() const { return components_; }
    // The client-server index of a property of the ship or its engine.
    int index(const std::string& name) const
    {
        if (const OV::DataDescription* own = description().findProperty(name.c_str())) {
            return own->clientServerIndex();
        }
        return description().findComponent("engine")->findProperty(name.c_str())->clientServerIndex();
    }
    int methodId(const std::string& name) const { return description().clientMethods().find(name)->exposedID(); }

private:
    TypeTest::DefinitionTree tree_;
    OV::EntityDescriptionMap map_;
    ScriptObject ship_;
    ScriptObject components_;
};

inline std::string calls()
{
    return EntityDefTest::eval("Fleet.calls");
}

inline std::unique_ptr<MemoryOStream> streamOf(const std::string& bytes)
{
    auto stream = std::make_unique<MemoryOStream>();
    stream->addBlob(bytes.data(), int32_t(bytes.size()));
    return stream;
}

} // namespace FleetTest
