#pragma once

// Building types from sections of the test's own and moving values between
// script expressions and stream bytes.

#include <gtest/gtest.h>

#include <string>

#include "cstdmf/memory_ostream.h"
#include "entitydef/data_type.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "entitydef/tests/script_harness.h"
#include "resmgr/xml_section.h"

namespace TypeTest {

// Score and Early come before the entries they name or clash with.
inline constexpr const char* kAliasFile =
    "<root>\n"
    "  <Score> UINT16 <Default> 7 </Default> </Score>\n"
    "  <Early> Later </Early>\n"
    "  <Later> INT8 </Later>\n"
    "  <Score> UINT8 </Score>\n"
    "  <Points> Score </Points>\n"
    "</root>\n";

// Objects that implement USER_TYPE types; `calls` records what ran.
inline constexpr const char* kCrewModule =
    "calls = []\n"
    "class Roster(object):\n"
    "    def addToStream(self, value):\n"
    "        calls.append('addToStream')\n"
    "        return value\n"
    "    def createFromStream(self, data):\n"
    "        calls.append('createFromStream')\n"
    "        return data\n"
    "    def addToSection(self, value, section):\n"
    "        calls.append('addToSection')\n"
    "        section.asString = value\n"
    "    def createFromSection(self, section):\n"
    "        calls.append('createFromSection')\n"
    "        return section.asString\n"
    "    def defaultValue(self):\n"
    "        calls.append('defaultValue')\n"
    "        return 'crew'\n"
    "roster = Roster()\n"
    "class Converting(Roster):\n"
    "    def fromSectionToStream(self, section):\n"
    "        calls.append('fromSectionToStream')\n"
    "        return section.asString.upper()\n"
    "    def fromStreamToSection(self, data, section):\n"
    "        calls.append('fromStreamToSection')\n"
    "        section.asString = data.lower()\n"
    "        return True\n"
    "converting = Converting()\n"
    "class Holder(object):\n"
    "    changes = []\n"
    "    def set_hp(self, old):\n"
    "        Holder.changes.append(old)\n";

// Script classes that stand in for FIXED_DICT values of fields x and y.
inline constexpr const char* kShapesModule =
    "class Point(object):\n"
    "    def __init__(self, x, y):\n"
    "        self.x, self.y = x, y\n"
    "    def __repr__(self):\n"
    "        return 'Point(%r, %r)' % (self.x, self.y)\n"
    "class Converter(object):\n"
    "    def getDictFromObj(self, obj):\n"
    "        return {'x': obj.x, 'y': obj.y}\n"
    "    def createObjFromDict(self, d):\n"
    "        return Point(d['x'], d['y'])\n"
    "    def isSameType(self, obj):\n"
    "        return isinstance(obj, Point)\n"
    "converter = Converter()\n"
    "class Streaming(Converter):\n"
    "    def addToStream(self, obj):\n"
    "        return 'P' * obj.x\n"
    "    def createFromStream(self, data):\n"
    "        return Point(len(data), 0)\n"
    "streaming = Streaming()\n"
    "class Numbers(Streaming):\n"
    "    def addToStream(self, obj):\n"
    "        return 5\n"
    "numbers = Numbers()\n"
    "class HalfStream(Converter):\n"
    "    def addToStream(self, obj):\n"
    "        return 'x'\n"
    "halfStream = HalfStream()\n"
    "class OneBool(Converter):\n"
    "    def isSameType(self, obj):\n"
    "        return 1\n"
    "oneBool = OneBool()\n"
    "class Holder(object):\n"
    "    def __init__(self, d):\n"
    "        self.d = d\n"
    "class HolderConverter(object):\n"
    "    def getDictFromObj(self, obj):\n"
    "        return obj.d\n"
    "    def createObjFromDict(self, d):\n"
    "        return Holder(d)\n"
    "    def isSameType(self, obj):\n"
    "        return isinstance(obj, Holder)\n"
    "holder = HolderConverter()\n";

inline DataSectionPtr typeSection(const std::string& name, const char* defaultText = nullptr)
{
    DataSectionPtr section(new XMLSection(std::string("Type")));
    section->setString(name);
    if (defaultText != nullptr) {
        section->newSection("Default")->setString(defaultText);
    }
    return section;
}

inline OV::DataTypePtr build(const std::string& name, const char* defaultText = nullptr)
{
    OV::DataTypePtr type = OV::DataType::buildDataType(typeSection(name, defaultText));
    EXPECT_TRUE(type) << name;
    return type;
}

inline std::string bytesOf(const MemoryOStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

// The bytes a value is written as; `ok` receives the walk's answer.
inline std::string written(const OV::DataType& type, const ScriptObject& value, bool* ok = nullptr)
{
    OV::ScriptDataSource source(value);
    MemoryOStream stream;
    const bool result = type.addToStream(source, stream, false);
    if (ok != nullptr) {
        *ok = result;
    } else {
        EXPECT_TRUE(result) << EntityDefTest::repr(value);
    }
    return bytesOf(stream);
}

inline std::string written(const OV::DataType& type, const std::string& expression, bool* ok = nullptr)
{
    return written(type, EntityDefTest::value(expression), ok);
}

// The value read from the bytes; empty when the read failed.
inline ScriptObject read(const OV::DataType& type, const std::string& bytes)
{
    MemoryOStream stream;
    stream.addBlob(bytes.data(), int32_t(bytes.size()));
    OV::ScriptDataSink sink;
    return type.createFromStream(stream, sink, false) ? sink.result() : ScriptObject();
}

} // namespace TypeTest
