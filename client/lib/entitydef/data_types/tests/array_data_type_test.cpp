#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_instances/py_array_data_instance.h"
#include "entitydef/data_types/sequence_data_types.h"
#include "entitydef/md5_calculator.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

OV::DataTypePtr arrayOf(const char* element, int size = 0, bool persistAsBlob = false)
{
    DataSectionPtr section = TypeTest::typeSection("ARRAY");
    section->newSection("of")->setString(element);
    if (size != 0) {
        section->newSection("size")->setInt(size);
    }
    if (persistAsBlob) {
        section->newSection("persistAsBlob")->setBool(true);
    }
    OV::DataTypePtr type = OV::DataType::buildDataType(section);
    EXPECT_TRUE(type) << element;
    return type;
}

// An array value of the type read from the value's stream form, bound to
// `name` in __main__.
void bindArray(const char* name, const OV::DataType& type, const std::string& expression)
{
    ScriptObject array = TypeTest::read(type, TypeTest::written(type, expression));
    ASSERT_TRUE(array) << expression;
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name, array.get());
}

OV::PyArrayDataInstance& arrayIn(const ScriptObject& value)
{
    return *static_cast<OV::PyArrayDataInstance*>(static_cast<PyObjectPlus*>(value.get()));
}

// A top-level owner that names itself and keeps what is reported.
class RecordingTopLevel final : public OV::TopLevelPropertyOwner {
public:
    bool findTopLevelOwner(OV::PropertyChange&, OV::TopLevelPropertyOwner*& topLevelOwner) override
    {
        topLevelOwner = this;
        return true;
    }
    int ownedPropertyCount() const override { return 5; }
    OV::PropertyOwnerBase* getChildPropertyOwner(int) const override { return nullptr; }
    ScriptObject setOwnedProperty(int, BinaryIStream&) override { return {}; }
    ScriptObject childScriptKey(int) const override { return {}; }
    bool reportOwnedChange(OV::PropertyChange& change) override
    {
        ++reports;
        nested = change.isNested();
        rootIndex = change.rootIndex();
        path = change.path();
        return true;
    }

    int reports = 0;
    bool nested = false;
    int rootIndex = -1;
    std::vector<std::pair<int, int>> path;
};

TEST(ArrayDataType, StreamsLikeASequenceIntoArrayValues)
{
    const OV::DataTypePtr type = arrayOf("INT8");
    EXPECT_EQ(type->typeName(), "ARRAY of (INT8)");
    EXPECT_FALSE(type->isImmutable());
    EXPECT_EQ(TypeTest::written(*type, "[1, 2, 3]"), "\x03\x01\x02\x03");
    const ScriptObject value = TypeTest::read(*type, "\x03\x01\x02\x03");
    ASSERT_TRUE(value);
    ASSERT_TRUE(OV::PyArrayDataInstance::Check(value.get()));
    EXPECT_EQ(repr(value), "[1, 2, 3]");
    EXPECT_EQ(arrayIn(value).owner(), nullptr);

    OV::ScriptDataSource source(EntityDefTest::value("[1, 2, 3]"));
    MemoryOStream persistent;
    ASSERT_TRUE(arrayOf("INT8", 0, true)->addToStream(source, persistent, true));
    EXPECT_EQ(TypeTest::bytesOf(persistent), "\x04\x03\x01\x02\x03");

    OV::MD5Calculator md5;
    arrayOf("STRING")->addToMD5(md5, "t");
    OV::MD5State expected;
    expected.append("Array\0\0\0\0\0String\0", 17);
    EXPECT_EQ(md5.md5().finish(), expected.finish());

    ScopedCapture capture;
    EXPECT_FALSE(arrayOf("INT8", 3)->isSameType(EntityDefTest::value("[1, 2, 3, 4]")));
    EXPECT_EQ(capture.matching("SequenceDataType::isSameType: Wrong size 4 instead of 3.\n").size(), 1u);
    OV::ScriptDataSink badCount;
    EXPECT_FALSE(badCount.beginArray(static_cast<const OV::SequenceDataType*>(arrayOf("INT8", 3).get()), 2));
    EXPECT_EQ(capture.matching("ScriptDataSink::beginArray: Bad element count.\n").size(), 1u);
}

TEST(ArrayDataType, ArraysBehaveAsListsInScripts)
{
    const OV::DataTypePtr variable = arrayOf("INT32");
    bindArray("a", *variable, "[1, 2]");
    EXPECT_EQ(eval("repr(a)"), "'[1, 2]'");
    EXPECT_EQ(EntityDefTest::value("a.insert(-1, 0)") ? eval("a") : "", "[0, 1, 2]");
    EXPECT_EQ(eval("a.pop()"), "2");
    EXPECT_EQ(eval("(a.append(7), a)[1]"), "[0, 1, 7]");
    EXPECT_EQ(eval("(a.extend([8]), a[1:3], a[-1])"), "(None, [1, 7], 8)");
    EXPECT_EQ(eval("a * 0"), "[]");
    EXPECT_EQ(eval("type(a + [])"), "<type 'list'>");
    EXPECT_EQ(eval("a == [0, 1, 7, 8]"), "False");
    EXPECT_EQ(eval("a.equals_seq([0, 1, 7, 8])"), "True");
    EXPECT_EQ(eval("(a.remove(1), a.index(7), 7 in a, a.count(0))"), "(None, 1, True, 1)");
    EXPECT_EQ(eval("a.strictSize"), "0");
    EXPECT_EQ(eval("a.append('x')"), "TypeError: Array elements must be set to type INT32");
    EXPECT_EQ(eval("a.__setitem__(0, 'x')"), "TypeError: Array elements must be set to type INT32 (setting index 0)");
    EXPECT_EQ(eval("a[9]"), "IndexError: Array index out of range");
    EXPECT_EQ(eval("a.__reduce_ex__(2)[1]"), "([0, 7, 8],)");
    EXPECT_EQ(eval("__import__('_OVp').Array([1])"), "[1]");
    EXPECT_EQ(eval("{a: 1}"), "TypeError: unhashable type: 'PyArrayDataInstance'");

    EntityDefTest::value("a.__setitem__(0, 5)");
    EXPECT_EQ(eval("a.__imul__(0)"), "[]");
    EXPECT_EQ(eval("a"), "[5, 7, 8]") << "*= 0 leaves the array";
}

TEST(ArrayDataType, AFixedArrayKeepsItsLength)
{
    bindArray("f", *arrayOf("INT32", 3), "[1, 2, 3]");
    EXPECT_EQ(eval("f.strictSize"), "3");
    EXPECT_EQ(eval("(f.__setslice__(0, 3, [4, 5, 6]), f)[1]"), "[4, 5, 6]");
    ScopedCapture capture;
    EXPECT_EQ(eval("f.append(1)"), "TypeError: Failed to set slice");
    const auto wrongSize = capture.matching(
        "PyArrayDataInstance::setSlice: slice assignment would create array of "
        "wrong size");
    ASSERT_EQ(wrongSize.size(), 1u);
    EXPECT_EQ(wrongSize[0].level, Logging::Level::Info);
    EXPECT_EQ(eval("setattr(f, 'strictSize', 1)"),
              "TypeError: Sorry, the attribute strictSize in PyArrayDataInstance "
              "is read-only");
    EXPECT_EQ(eval("f.__imul__(2)"), "TypeError: PyArrayDataInstance repetition with *= would yield wrong size array");
}

TEST(ArrayDataType, CountFindsTheVeryObjectFirst)
{
    const OV::DataTypePtr strings = arrayOf("STRING");
    bindArray("s", *strings, "['a', 'b']");
    EXPECT_EQ(eval("s.count('a')"), "1");
    EXPECT_EQ(eval("(s.append('a'), s.count('a'))[1]"), "2");
}

TEST(ArrayDataType, AValueHeldByOneOwnerIsCopiedIntoASecond)
{
    const OV::DataTypePtr type = arrayOf("INT8");
    RecordingTopLevel first;
    RecordingTopLevel second;
    ScriptObject held = type->attach(EntityDefTest::value("[1, 2]"), &first, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(arrayIn(held).owner(), &first);
    ScriptObject copy = type->attach(held, &second, 1);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), held.get());
    EXPECT_EQ(arrayIn(held).owner(), &first);
    EXPECT_EQ(arrayIn(copy).owner(), &second);
    EXPECT_EQ(arrayIn(copy).ownerRef(), 1);
    type->detach(copy);
    EXPECT_EQ(arrayIn(copy).owner(), nullptr);

    ScopedCapture quiet;
    EXPECT_FALSE(arrayOf("INT8", 3)->attach(EntityDefTest::value("[1, 2]"), &first, 0))
        << "a length that disagrees with the fixed size is refused";
}

TEST(ArrayDataType, ScriptChangesBelowAnOwnerAreReportedWithTheirPath)
{
    DataSectionPtr section = TypeTest::typeSection("ARRAY");
    DataSectionPtr of = section->newSection("of");
    of->setString("ARRAY");
    of->newSection("of")->setString("INT8");
    const OV::DataTypePtr nested = OV::DataType::buildDataType(section);
    ASSERT_TRUE(nested);

    RecordingTopLevel top;
    ScriptObject outer = nested->attach(EntityDefTest::value("[[1], [2, 3]]"), &top, 4);
    ASSERT_TRUE(outer);
    PyDict_SetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "n", outer.get());
    EXPECT_EQ(eval("n[1].__setitem__(0, 9)"), "None");
    EXPECT_EQ(eval("n"), "[[1], [9, 3]]");
    EXPECT_EQ(top.reports, 1);
    EXPECT_TRUE(top.nested);
    EXPECT_EQ(top.rootIndex, 4);
    EXPECT_EQ(top.path, (std::vector<std::pair<int, int>>{{1, 2}}));

    EXPECT_EQ(eval("n[1].__setitem__(1, n[1][1])"), "None");
    EXPECT_EQ(top.reports, 1) << "storing the int already there changes nothing";
}

TEST(ArrayDataType, ServerChangesReplaceElementsAndSlices)
{
    const OV::DataTypePtr type = arrayOf("INT8");
    ScriptObject value = TypeTest::read(*type, "\x04\x01\x02\x03\x04");
    OV::PyArrayDataInstance& array = arrayIn(value);

    MemoryOStream one;
    one.addBlob("\x09", 1);
    EXPECT_EQ(repr(array.setOwnedProperty(1, one)), "2");
    EXPECT_EQ(repr(value), "[1, 9, 3, 4]");
    MemoryOStream past;
    past.addBlob("\x09", 1);
    EXPECT_FALSE(array.setOwnedProperty(4, past)) << "one past the last touches nothing";
    past.finish();

    MemoryOStream slice;
    slice.addBlob("\x07", 1);
    EXPECT_EQ(repr(array.setOwnedSlice(1, 3, slice)), "(9, 3)");
    EXPECT_EQ(repr(value), "[1, 7, 4]");
    EXPECT_EQ(repr(array.childScriptKey(2)), "2");
}

} // namespace

namespace {

TEST(ArrayDataType, PlainListsAreOwnedThroughTheSharedListOwner)
{
    const OV::DataTypePtr type = arrayOf("INT8");
    ScriptObject list = EntityDefTest::value("[1, 2]");
    OV::PropertyOwnerBase* owner = type->asOwner(list);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->ownedPropertyCount(), 2);
    EXPECT_EQ(repr(owner->childScriptKey(1)), "1");

    MemoryOStream value;
    value.addBlob("\x07", 1);
    EXPECT_EQ(repr(owner->setOwnedProperty(0, value)), "1");
    EXPECT_EQ(repr(list), "[7, 2]");

    MemoryOStream outside;
    outside.addBlob("\x07", 1);
    EXPECT_FALSE(owner->setOwnedProperty(2, outside)) << "an index outside the list touches nothing";
    outside.finish();
    MemoryOStream empty;
    EXPECT_FALSE(owner->setOwnedProperty(1, empty)) << "a failed read stores nothing";
    EXPECT_EQ(repr(list), "[7, 2]");

    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(type->asOwner(EntityDefTest::value("(1, 2)")), nullptr);
    EXPECT_EQ(capture.matching("ArrayDataType::asOwner: Not implemented for iOS.").size(), 1u);
}

} // namespace
