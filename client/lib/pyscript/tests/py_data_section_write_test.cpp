#include "pyscript/py_data_section.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class PyDataSectionWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import ResMgr, Math\n"
                      "s = ResMgr.DataSection('root')\n"
                      "binary = ResMgr.openBinarySection('no/such/file')\n"),
                  "");
    }
};

TEST_F(PyDataSectionWriteTest, SingleValues)
{
    ASSERT_EQ(run("made = s.writeInt('a/b/c', 5); again = s.writeInt('a/b/c', 6)"), "");
    expectAll({
        {"made.name, made.asInt, s.keys(), s['a'].keys()", "('c', 6, ['a'], ['b'])"},
        {"s.writeFloat('f', 1.5).asString", "'1.5000'"},
        {"s.writeFloat('g', -1).asFloat", "-1.0"},
        {"s.writeFloat('g', -1L)", "TypeError: Expected string and float."},
        {"s.writeInt('a', 'x')", "TypeError: Expected string and int."},
        {"s.writeInt('a')", "TypeError: Expected string and int."},
        {"s.writeString('u', u'\\xe9').asString", "'\\xc3\\xa9'"},
        {"s.writeBool('t', 'TRUE').asString", "'true'"},
        {"s.writeBool('t', 'yes')", "TypeError: Expected string and bool."},
        {"s.writeBlob('b', '\\x00\\x01').asString", "'AAE='"},
        {"s.writeVector4('v', (1, 2, 3, 4)).asString", "'1.0000 2.0000 3.0000 4.0000'"},
        {"s.writeMatrix('m', Math.Matrix()).keys()", "['row0', 'row1', 'row2', 'row3']"},
        {"s['m/row3'].asVector3", "(0, 0, 0)"},
        {"s.writeMatrix('m', 1)", "TypeError: Expected string and Matrix."},
        {"binary.writeInt('x', 1)", "TypeError: Write failed."},
    });
}

// A NaN or an infinity would not read back as written: the write is
// refused before any section is made.
TEST_F(PyDataSectionWriteTest, NonFiniteNumbersAreRefused)
{
    ASSERT_EQ(run("nan, inf = float('nan'), float('inf')\nkept = s.writeFloat('kept', 2)"), "");
    expectAll({
        {"s.writeFloat('kept', nan)", "ValueError: Write failed: not a finite number."},
        {"s.write('kept', -inf)", "ValueError: Write failed: not a finite number."},
        {"s.writeVector2('new/v', (1, nan))", "ValueError: Write failed: not a finite number."},
        {"s.writeVector3('new/v', Math.Vector3(inf, 0, 0))", "ValueError: Write failed: not a finite number."},
        {"s.writeVector4('new/v', (0, 0, 0, nan))", "ValueError: Write failed: not a finite number."},
        {"s.writeFloats('new/f', [1, inf])", "ValueError: Section 1 is not a finite number."},
        {"s.writeVector3s('new/p', [(1, 2, 3), (nan, 0, 0)])", "ValueError: Section 1 is not a finite number."},
        {"s['kept'].asFloat, s.has_key('new')", "(2.0, 0)"},
    });
}

TEST_F(PyDataSectionWriteTest, WriteChoosesByType)
{
    expectAll({
        {"s.write('i', True).asString, s.write('i', 1).asString", "('1', '1')"},
        {"s.write('f', 2.5).asString, s.write('l', 2 ** 40).asString, s.write('l', 5L).asString",
         "('2.5000', '1099511627776', '5')"},
        {"s.write('s', 'x').asString, s.write('w', u'y').asString", "('x', 'y')"},
        {"s.write('v', (1, 2, 3)).asVector3, s.write('v2', Math.Vector2(1, 2)).asVector2", "((1, 2, 3), (1, 2))"},
        {"s.write('m', Math.Matrix()).has_key('row0')", "1"},
        {"s.write('v', [1, 2, 3])", "TypeError: Expected string and Vector3."},
        {"s.write('v', (1, 2, 3, 4, 5))", "TypeError: PyDataSection.write: Unrecognised object type tuple"},
        {"s.write('v', None)", "TypeError: PyDataSection.write: Unrecognised object type NoneType"},
        {"s.write('v')", "TypeError: Expected string and an object."},
    });
}

TEST_F(PyDataSectionWriteTest, Lists)
{
    ASSERT_EQ(run("s.writeInts('list/item', [1, 2]); s.writeInts('list/item', [3, 4])"), "");
    expectAll({
        {"s.readInts('list/item')", "(1, 2, 3, 4)"},
        {"s.writeInts('l/i', [1, 'a'])", "TypeError: Section 1 is not of of type int."},
        {"s.has_key('l')", "0"},
        {"s.writeInts('a/b', []), s.has_key('a'), s.has_key('a/b')", "(None, 1, 0)"},
        {"s.writeStrings('chars', 'abc'), s.readStrings('chars')", "(None, ('a', 'b', 'c'))"},
        {"s.writeInts('x', 5)", "TypeError: Expected string and a sequence."},
        {"s.writeVector3s('p', [(1, 2, 3), Math.Vector3(4, 5, 6)]), s.readVector3s('p')",
         "(None, ((1, 2, 3), (4, 5, 6)))"},
        {"s.writeWideStrings('w', [u'\\xe9']), s.readWideStrings('w')", "(None, (u'\\xe9',))"},
        {"s.writeFloats('q', [1, 'x'])", "TypeError: Section 1 is not of of type float."},
    });
}

TEST_F(PyDataSectionWriteTest, CreationAndDeletion)
{
    ASSERT_EQ(run("one = s.createSection('a/b'); two = s.createSection('a\\\\b')\n"
                  "tree = s.createSectionFromString('<top><v>1</v></top>')\n"
                  "tree.writeInt('v', 2)"),
              "");
    expectAll({
        {"one.name, two.name, s['a'].keys()", "('b', 'b', ['b', 'b'])"},
        {"s.createSection('plain').name, s.has_key('plain')", "('plain', 1)"},
        {"tree.name, tree.readInt('v'), s.readInt('top/v')", "('top', 2, 1)"},
        {"s.createSectionFromString('<broken')", "None"},
        {"s.createSection(u'x')", "TypeError: Expected one string argument."},
        {"s.createBinarySection(5)", "None"},
        {"s.createBinarySection()", "TypeError: py_createBinarySection: Expected a String argument."},
        {"s.createStubSection(1, 2), s.has_key('stub')", "(None, 1)"},
        {"s.deleteSection('missing'), s.deleteSection('plain'), s.has_key('plain')", "(False, True, 0)"},
        {"s.deleteSection(ResMgr.DataSection('stranger'))", "True"},
        {"s.deleteSection(s['top']), s.has_key('top')", "(True, 0)"},
        {"s.deleteSection(u'a')", "TypeError: py_deleteSection: Expected a DataSection\tor String argument."},
        {"s.deleteSection()", "TypeError: py_deleteSection: Expected a DataSection or String argument."},
    });
}

TEST_F(PyDataSectionWriteTest, CopyingEndsEvenIntoItself)
{
    ASSERT_EQ(run("src = ResMgr.DataSection('src'); src.writeInt('a', 1); src.writeInt('b/c', 2); src.asString = 'v'\n"
                  "dst = ResMgr.DataSection('dst'); dst.writeInt('old', 0)\n"
                  "dst.copy_only(src)\n"
                  "full = ResMgr.DataSection('full'); full.writeInt('gone', 0); full.copy(src)\n"
                  "src.copy_only(src)\n"
                  "inner = src['b']; inner.copy(src)\n"),
              "");
    expectAll({
        {"dst.keys(), dst.asString", "(['old', 'a', 'b'], '')"},
        {"full.keys(), full.asString, full.name, full.readInt('b/c')", "(['a', 'b'], 'v', 'full', 2)"},
        {"src.keys()[:4]", "['a', 'b', 'a', 'b']"},
        {"inner.keys(), inner.readInt('b/c')", "(['a', 'b', 'a', 'b'], 2)"},
        {"s.copy('x')", "TypeError: Expected a PyDataSection."},
        {"s.copy()", "TypeError: Expected a PyDataSection."},
    });
}

TEST_F(PyDataSectionWriteTest, SavingAStandaloneSectionFails)
{
    expectAll({
        {"s.save()", "IOError: Save failed"},
        {"s.save(1)", "TypeError: Expected no arguments."},
        {"s.saveBinary(5)", "TypeError: Expected one string argument."},
    });
}

} // namespace
