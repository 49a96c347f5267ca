// Values from outside (server messages, replays) decoded by the data types,
// simple and nested (arrays of nullable dictionaries, tuples, dictionaries
// whose script class streams itself or not, script-converted types): any
// bytes give a value or a clean failure, never a crash. The first byte
// picks the type; the rest is the stream. The oracle aborts when
// a value of a type whose values keep every bit (integers, byte strings)
// does not write and read back as the same value.

#include <Python.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cstdmf/memory_ostream.h"
#include "entitydef/data_type.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "pyscript/script.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

struct FuzzType {
    // A type name, or the XML of a whole type section.
    const char* name;
    bool exact;
};

constexpr const char* kFuzzModule =
    "class Point(object):\n"
    "    def __init__(self, x, y):\n"
    "        self.x, self.y = x, y\n"
    "class Fields(object):\n"
    "    def getDictFromObj(self, obj):\n"
    "        return {'x': obj.x, 'y': obj.y}\n"
    "    def createObjFromDict(self, d):\n"
    "        return Point(d['x'], d['y'])\n"
    "fields = Fields()\n"
    "class Bytes(Fields):\n"
    "    def addToStream(self, obj):\n"
    "        return str(obj.x)\n"
    "    def createFromStream(self, data):\n"
    "        return Point(len(data), 0)\n"
    "bytes = Bytes()\n"
    "class Text(object):\n"
    "    def addToStream(self, value):\n"
    "        return value\n"
    "    def createFromStream(self, data):\n"
    "        return data\n"
    "    def addToSection(self, value, section):\n"
    "        section.asString = value\n"
    "    def createFromSection(self, section):\n"
    "        return section.asString\n"
    "    def defaultValue(self):\n"
    "        return ''\n"
    "text = Text()\n";

const FuzzType kinds[] = {
    {"UINT8", true},
    {"INT8", true},
    {"UINT16", true},
    {"INT16", true},
    {"INT32", true},
    {"UINT32", true},
    {"INT64", true},
    {"UINT64", true},
    {"FLOAT32", false},
    {"FLOAT64", false},
    {"STRING", true},
    {"FILEPATH", true},
    {"BLOB", true},
    {"UNICODE_STRING", false},
    {"VECTOR2", false},
    {"VECTOR3", false},
    {"VECTOR4", false},
    {"PYTHON", false},
    {"MAILBOX", false},
    {"<Type> ARRAY <of> FIXED_DICT <AllowNone> true </AllowNone><Properties> <a><Type> INT16 </Type></a>"
     "<s><Type> STRING </Type></s></Properties></of></Type>",
     true},
    {"<Type> TUPLE <size> 2 </size><of> ARRAY <of> UINT8 </of><persistAsBlob> true </persistAsBlob></of></Type>", true},
    {"<Type> FIXED_DICT <Properties><x><Type> INT32 </Type></x><y><Type> INT8 </Type></y></Properties>"
     "<implementedBy> FuzzTypes.fields </implementedBy></Type>",
     false},
    {"<Type> FIXED_DICT <Properties><x><Type> INT32 </Type></x></Properties>"
     "<implementedBy> FuzzTypes.bytes </implementedBy></Type>",
     false},
    {"<Type> USER_TYPE <implementedBy> FuzzTypes.text </implementedBy></Type>", true},
    {"<Type> ARRAY <of> MAILBOX </of></Type>", false},
};
std::vector<OV::DataTypePtr> types;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/ov_fuzz_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    std::ofstream(root / "ov_site.py") << "";
    std::ofstream(root / "FuzzTypes.py") << kFuzzModule;
    if (!Script::init({root.string()}, "fuzz")) {
        std::fprintf(stderr, "the interpreter did not start\n");
        std::abort();
    }
    for (const FuzzType& kind : kinds) {
        DataSectionPtr section;
        if (kind.name[0] == '<') {
            const std::string xml = kind.name;
            section = XMLSection::createFromBinary("Type", new BinaryBlock(xml.data(), xml.size()));
        } else {
            section = new XMLSection(std::string("Type"));
            section->setString(kind.name);
        }
        types.push_back(OV::DataType::buildDataType(section));
        if (!types.back()) {
            std::fprintf(stderr, "cannot build %s\n", kind.name);
            std::abort();
        }
    }
    // Imported now: the files go with the directory.
    ScriptObject::steal(PyImport_ImportModule("FuzzTypes"));
    std::filesystem::remove_all(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t pick = data[0] % types.size();
    const FuzzType& entry = kinds[pick];
    const OV::DataType& type = *types[pick];
    const int32_t length = int32_t(size - 1);

    MemoryOStream input;
    input.addBlob(data + 1, length);
    OV::ScriptDataSink sink;
    const bool read = type.createFromStream(input, sink, false);
    const int32_t consumed = length - input.remainingLength();
    ScriptObject value = sink.result();
    PyErr_Clear();

    if (read && entry.exact) {
        OV::ScriptDataSource source(value);
        MemoryOStream output;
        OV::ScriptDataSink again;
        if (!type.addToStream(source, output, false) || output.size() > consumed ||
            !type.createFromStream(output, again, false) ||
            PyObject_RichCompareBool(value.get(), again.result().get(), Py_EQ) != 1) {
            std::fprintf(stderr, "%s did not write and read back the value it read\n", entry.name);
            std::abort();
        }
    }

    MemoryOStream toSection;
    toSection.addBlob(data + 1, length);
    DataSectionPtr section(new XMLSection(std::string("value")));
    type.fromStreamToSection(toSection, section, false);
    PyErr_Clear();
    return 0;
}
