// Server events for a fixture entity with one component: nested changes,
// slices, top-level updates and client method calls from outside bytes.
// The first byte picks the event (and with it the property index or the
// method id); any bytes are applied, refused or skipped, never a crash.

#include <Python.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cstdmf/memory_ostream.h"
#include "entitydef/entity_description.h"
#include "entitydef_script/simple_client_entity.h"
#include "pyscript/script.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

constexpr const char* kShip =
    "<root><Properties>"
    "<hp><Type> INT32 </Type><Flags> ALL_CLIENTS </Flags></hp>"
    "<name><Type> STRING </Type><Flags> OWN_CLIENT </Flags></name>"
    "<arr><Type> ARRAY <of> INT8 </of></Type><Flags> ALL_CLIENTS </Flags></arr>"
    "<fleet><Type> ARRAY <of> FIXED_DICT <Properties><x><Type> INT16 </Type></x>"
    "<l><Type> ARRAY <of> UINT8 </of></Type></l></Properties></of></Type><Flags> OWN_CLIENT </Flags></fleet>"
    "<pair><Type> FIXED_DICT <Properties><a><Type> ARRAY <of> STRING </of></Type></a>"
    "<b><Type> INT8 </Type></b></Properties></Type><Flags> ALL_CLIENTS </Flags></pair>"
    "</Properties><ClientMethods><hit><Arg> INT8 </Arg></hit>"
    "<one><Arg> STRING </Arg><ReturnValues><v> INT8 </v></ReturnValues></one>"
    "<many><Arg> ARRAY <of> INT16 </of></Arg></many><absent/></ClientMethods></root>";
constexpr const char* kEngine =
    "<root><Properties><rpm><Type> INT16 </Type><Flags> OWN_CLIENT </Flags></rpm>"
    "<gears><Type> ARRAY <of> INT8 </of></Type><Flags> OWN_CLIENT </Flags></gears>"
    "</Properties><ClientMethods><spin><Arg> INT8 </Arg></spin></ClientMethods></root>";
constexpr const char* kScripts =
    "class Engine(object):\n"
    "    def set_rpm(self, old):\n"
    "        pass\n"
    "    def setNested_gears(self, path, old):\n"
    "        pass\n"
    "    def spin(self, n):\n"
    "        pass\n"
    "class Ship(object):\n"
    "    def __init__(self):\n"
    "        self.engine = Engine()\n"
    "        self.hp = 0\n"
    "        self.arr = []\n"
    "    def setNested_arr(self, path, old):\n"
    "        pass\n"
    "    def setSlice_fleet(self, path, old):\n"
    "        pass\n"
    "    def set_pair(self, old):\n"
    "        pass\n"
    "    def hit(self, n):\n"
    "        if n < 0: raise ValueError(n)\n"
    "    def one(self, s):\n"
    "        return len(s)\n"
    "    def many(self, l):\n"
    "        return l\n";

std::unique_ptr<OV::EntityDescription> ship;
ScriptObject shipClass;

DataSectionPtr section(const char* xml)
{
    const std::string text = xml;
    return XMLSection::createFromBinary(std::string(), new BinaryBlock(text.data(), text.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/ov_fuzz_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    std::ofstream(root / "ov_site.py") << "";
    std::ofstream(root / "OVTwoWay.py") << "def createError(name, args):\n    return ValueError(name, args)\n";
    std::ofstream(root / "FuzzFleet.py") << kScripts;
    if (!Script::init({root.string()}, "fuzz")) {
        std::abort();
    }
    ship = std::make_unique<OV::EntityDescription>();
    if (!ship->parseFromSectionList({{section(kShip), ""}, {section(kEngine), "engine"}},
                                    OV::EntityDescription::kEntityType, "Ship", nullptr)) {
        std::fprintf(stderr, "cannot parse the fixture entity\n");
        std::abort();
    }
    ship->setExposedMsgIDs(int(ship->clientMethods().exposedSize()), 0, 0);
    PyObject* module = PyImport_ImportModule("FuzzFleet");
    shipClass = ScriptObject::steal(module != nullptr ? PyObject_GetAttrString(module, "Ship") : nullptr);
    Py_XDECREF(module);
    if (!shipClass) {
        std::abort();
    }
    std::filesystem::remove_all(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    ScriptObject entity = ScriptObject::steal(PyObject_CallObject(shipClass.get(), nullptr));
    ScriptObject components = ScriptObject::steal(PyDict_New());
    PyObject* engine = PyObject_GetAttrString(entity.get(), "engine");
    PyDict_SetItemString(components.get(), "engine", engine);
    Py_XDECREF(engine);

    MemoryOStream stream;
    stream.addBlob(data + 2, int32_t(size - 2));
    const bool callSetter = (data[0] & 4) != 0;
    namespace Simple = OV::SimpleClientEntity;
    switch (data[0] & 3) {
    case 0:
        Simple::propertyEvent(entity, components, *ship, int(data[1]) - 8, stream, callSetter);
        break;
    case 1:
        Simple::nestedPropertyEvent(entity, components, *ship, stream, callSetter, (data[1] & 1) != 0);
        break;
    default:
        Simple::methodEvent(entity, *ship, int(data[1]) - 8, stream, OV::MethodReplyContext());
        break;
    }
    PyErr_Clear();
    return 0;
}
