#include "entitydef/data_types/fixed_dict_data_type.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_instances/py_fixed_dict_data_instance.h"
#include "entitydef/md5_calculator.h"
#include "pyscript/pickler.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

OV::DataTypePtr fromXml(const std::string& xml)
{
    BinaryPtr block(new BinaryBlock(xml.data(), xml.size()));
    return OV::DataType::buildDataType(XMLSection::createFromBinary("Type", block));
}

std::string xmlType(const std::string& fields, const std::string& more = {})
{
    return "<Type> FIXED_DICT <Properties>" + fields + "</Properties>" + more + "</Type>";
}

void bind(const char* name, const ScriptObject& value)
{
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, value.get());
}

TEST(FixedDictDataType, IsBuiltFromItsSection)
{
    const OV::DataTypePtr pos = fromXml(xmlType("<x><Type> FLOAT32 </Type></x><y><Type> FLOAT32 </Type></y>",
                                                "<AllowNone> true </AllowNone><TypeName> Pos </TypeName>"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->typeName(), "FIXED_DICT name:Pos [None Allowed] props x:(FLOAT32), y:(FLOAT32)");

    const OV::DataTypePtr child = fromXml(
        "<Type> FIXED_DICT <Parent> FIXED_DICT <Properties><a><Type> INT8 </Type></a><b><Type> INT8 </Type></b>"
        "</Properties></Parent><Properties><c><Type> STRING </Type><Persistent> false </Persistent>"
        "</c></Properties></Type>");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->typeName(), "FIXED_DICT props a:(INT8), b:(INT8), c:(STRING)");
    const auto& fields = static_cast<const OV::FixedDictDataType&>(*child).fields();
    EXPECT_EQ(fields[0].databaseLength, 65535);
    EXPECT_TRUE(fields[0].isPersistent);
    EXPECT_FALSE(fields[2].isPersistent);

    ScopedCapture capture;
    EXPECT_FALSE(fromXml("<Type> FIXED_DICT <Parent> ARRAY <of> INT8 </of></Parent></Type>"));
    EXPECT_EQ(capture.matching("<Parent> of FIXED_DICT must also be a FIXED_DICT\n").size(), 1u);
    EXPECT_FALSE(fromXml(xmlType("<z><Type> INT8 </Type></z>", "<TypeName> Pos </TypeName>")));
    EXPECT_EQ(capture.matching("FixedDictMetaDataType::parseTypeName: <TypeName> is not unique: \"Pos\"\n").size(), 1u);
    EXPECT_FALSE(fromXml("<Type> FIXED_DICT </Type>"));
    EXPECT_EQ(capture.matching("<Properties> section missing or empty in FIXED_DICT type spec\n").size(), 1u);
    EXPECT_FALSE(fromXml(xmlType("<z><Type> NOPE </Type></z>")));
    EXPECT_EQ(capture.matching("Could not build type for property 'z' in FIXED_DICT type\n").size(), 1u);
}

TEST(FixedDictDataType, StreamsItsFieldsAfterTheNoneByte)
{
    const OV::DataTypePtr plain = fromXml(xmlType("<a><Type> INT32 </Type></a><b><Type> UINT8 </Type></b>"));
    EXPECT_EQ(plain->fixedStreamSize(), 5);
    EXPECT_EQ(TypeTest::written(*plain, "{'a': 1, 'b': 2, 'extra': 3}"), "\x01\x00\x00\x00\x02"s);
    EXPECT_EQ(repr(TypeTest::read(*plain, "\x01\x00\x00\x00\x02"s)), "{a: 1, b: 2}");

    const OV::DataTypePtr nullable =
        fromXml(xmlType("<a><Type> INT32 </Type></a><b><Type> UINT8 </Type></b>", "<AllowNone> true </AllowNone>"));
    EXPECT_EQ(nullable->fixedStreamSize(), -1);
    EXPECT_EQ(fromXml(xmlType("<s><Type> STRING </Type></s>"))->fixedStreamSize(), -1);
    EXPECT_EQ(TypeTest::written(*nullable, "None"), "\x00"s);
    EXPECT_EQ(TypeTest::written(*nullable, "{'a': 1, 'b': 2}"), "\x01\x01\x00\x00\x00\x02"s);
    EXPECT_EQ(repr(TypeTest::read(*nullable, "\x00"s)), "None");
    EXPECT_EQ(repr(TypeTest::read(*nullable, "\x02\x01\x00\x00\x00\x02"s)), "{a: 1, b: 2}");

    ScopedCapture capture;
    EXPECT_FALSE(TypeTest::read(*nullable, ""));
    EXPECT_EQ(
        capture.matching("FixedDictStartStreamElement::fromStreamToSink Missing None/values indicator on stream\n")
            .size(),
        1u);
    const std::string whole = "\x01\x01\x00\x00\x00\x02"s;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_FALSE(TypeTest::read(*nullable, whole.substr(0, cut))) << cut;
    }
}

TEST(FixedDictDataType, PersistentOnlyStreamsLeaveOtherFieldsAtTheirDefaults)
{
    const OV::DataTypePtr type = fromXml(xmlType(
        "<a><Type> INT8 </Type></a><b><Type> INT8 <Default> 7 </Default></Type><Persistent> false </Persistent></b>"));
    OV::ScriptDataSource source(EntityDefTest::value("{'a': 1, 'b': 2}"));
    MemoryOStream stream;
    ASSERT_TRUE(type->addToStream(source, stream, true));
    EXPECT_EQ(TypeTest::bytesOf(stream), "\x01");
    OV::ScriptDataSink sink;
    ASSERT_TRUE(type->createFromStream(stream, sink, true));
    EXPECT_EQ(repr(sink.result()), "{a: 1, b: 7}");
}

TEST(FixedDictDataType, AcceptsMappingsHoldingEveryField)
{
    const OV::DataTypePtr type = fromXml(xmlType("<a><Type> INT8 </Type></a><b><Type> STRING </Type></b>"));
    EXPECT_TRUE(type->isSameType(EntityDefTest::value("{'a': 1, 'b': 'x', 'c': None}")));
    EXPECT_FALSE(type->isSameType(EntityDefTest::value("{'a': 1}")));
    EXPECT_FALSE(type->isSameType(EntityDefTest::value("[1, 'x']")));
    EXPECT_FALSE(type->isSameType(EntityDefTest::value("None")));
    EXPECT_EQ(eval("1"), "1");
}

TEST(FixedDictDataType, FeedsItsFieldsToTheDigest)
{
    const OV::DataTypePtr type = fromXml(xmlType("<ab><Type> INT32 </Type></ab>"));
    OV::MD5Calculator md5;
    type->addToMD5(md5, "t");
    OV::MD5State expected;
    expected.append("FixedDict\0\0abInt\0\x04\0\0\0", 21);
    EXPECT_EQ(md5.md5().finish(), expected.finish());
}

TEST(FixedDictDataType, ValuesBehaveAsFixedDictionariesInScripts)
{
    const OV::DataTypePtr type =
        fromXml(xmlType("<a><Type> INT8 </Type></a><b><Type> STRING </Type></b>"
                        "<keys><Type> INT8 </Type></keys>"));
    ScriptObject value = TypeTest::read(*type, "\x01\x01x\x05");
    ASSERT_TRUE(value);
    bind("d", value);
    EXPECT_EQ(eval("d"), "{a: 1, b: 'x', keys: 5}");
    EXPECT_EQ(eval("d.keys()"), "['a', 'b', 'keys']");
    EXPECT_EQ(eval("d['keys']"), "5");
    EXPECT_EQ(eval("(d.a, d['b'], len(d), d.has_key('a'), d.has_key('z'))"), "(1, 'x', 3, True, False)");
    EXPECT_EQ(eval("d.nothing"), "KeyError: 'nothing'");
    EXPECT_EQ(eval("d[u'a']"), "KeyError: 'Key type must be a string, unicode given'");
    EXPECT_EQ(eval("d.__delitem__('a')"), "TypeError: Cannot delete entry a from FIXED_DICT");
    EXPECT_EQ(eval("d.__setitem__('a', 'x')"), "TypeError: Value keyed by 'a' must be set to type 'INT8'");
    EXPECT_EQ(eval("(setattr(d, 'a', 4), d.a)[1]"), "4");
    EXPECT_EQ(eval("d == {'a': 4, 'b': 'x', 'keys': 5}"), "False");
    EXPECT_EQ(eval("d.getFieldNameForIndex(1)"), "'b'");
    EXPECT_EQ(eval("d.getFieldNameForIndex(3)"), "IndexError: index out of bounds");
    EXPECT_EQ(eval("(d.__reduce_ex__(2)[0] is __import__('_OVp').FixedDict, sorted(d.__reduce_ex__(2)[1][0].items()))"),
              "(True, [('a', 4), ('b', 'x'), ('keys', 5)])");
    ScriptObject pickled = EntityDefTest::value("__import__('cPickle').dumps(d, 2)");
    ScriptObject unpickled = ScriptObject::steal(
        Pickler::unpickle(std::string(PyString_AS_STRING(pickled.get()), size_t(PyString_GET_SIZE(pickled.get())))));
    bind("u", unpickled);
    EXPECT_EQ(eval("sorted(u.items())"), "[('a', 4), ('b', 'x'), ('keys', 5)]") << "the restricted unpickler reads it";
    EXPECT_EQ(eval("{d: 1}"), "TypeError: unhashable type: 'PyFixedDictDataInstance'");
}

TEST(FixedDictDataType, AFieldChangeInsideAnArrayElementIsNested)
{
    DataSectionPtr arrayType = TypeTest::typeSection("ARRAY");
    arrayType->newSection("of")->copy(XMLSection::createFromBinary(
        "of",
        new BinaryBlock(xmlType("<a><Type> INT8 </Type></a>").data(), xmlType("<a><Type> INT8 </Type></a>").size())));
    const OV::DataTypePtr type = OV::DataType::buildDataType(arrayType);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->typeName(), "ARRAY of (FIXED_DICT props a:(INT8))");

    class Top final : public OV::TopLevelPropertyOwner {
    public:
        bool findTopLevelOwner(OV::PropertyChange&, OV::TopLevelPropertyOwner*& top) override
        {
            top = this;
            return true;
        }
        int ownedPropertyCount() const override { return 1; }
        OV::PropertyOwnerBase* getChildPropertyOwner(int) const override { return nullptr; }
        ScriptObject setOwnedProperty(int, BinaryIStream&) override { return {}; }
        ScriptObject childScriptKey(int) const override { return {}; }
        bool reportOwnedChange(OV::PropertyChange& change) override
        {
            path = change.path();
            nested = change.isNested();
            return true;
        }
        std::vector<std::pair<int, int>> path;
        bool nested = false;
    } top;

    ScriptObject value = type->attach(EntityDefTest::value("[{'a': 1}, {'a': 2}, {'a': 3}]"), &top, 0);
    ASSERT_TRUE(value);
    bind("p", value);
    EXPECT_EQ(eval("p[2].__setitem__('a', 9)"), "None");
    EXPECT_EQ(eval("p"), "[{a: 1}, {a: 2}, {a: 9}]");
    EXPECT_TRUE(top.nested);
    EXPECT_EQ(top.path, (std::vector<std::pair<int, int>>{{2, 3}}));

    ScriptObject again =
        type->attach(EntityDefTest::value("p[0]") ? EntityDefTest::value("[p[0]]") : ScriptObject(), &top, 0);
    ASSERT_TRUE(again);
    bind("q", again);
    EXPECT_EQ(eval("q[0] is p[0]"), "False") << "a value held elsewhere is copied";
}

} // namespace

namespace {

TEST(FixedDictDataType, NestsInsideSequencesFromOneSection)
{
    const OV::DataTypePtr type = fromXml(
        "<Type> ARRAY <of> FIXED_DICT <AllowNone> true </AllowNone> <Properties> "
        "<a><Type> INT16 </Type></a><s><Type> STRING </Type></s></Properties></of>"
        "</Type>");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->typeName(), "ARRAY of (FIXED_DICT [None Allowed] props a:(INT16), s:(STRING))");
    EXPECT_EQ(EntityDefTest::repr(TypeTest::read(*type, "\x02\x01\x05\x00\x01x\x00"s)), "[{a: 5, s: 'x'}, None]");
}

} // namespace
