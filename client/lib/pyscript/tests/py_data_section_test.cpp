#include "pyscript/py_data_section.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/bin_section.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class PyDataSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import ResMgr, Math\n"
                      "s = ResMgr.DataSection('root')\n"
                      "s.createSectionFromString('<x><a><b>7</b></a><n>5</n><f>1.5</f><v>1 2 3</v>"
                      "<item>1</item><item>2</item><item>x</item><flag>TRUE</flag><w>caf\\xc3\\xa9</w></x>')\n"
                      "x = s['x']\n"),
                  "");
    }
};

TEST_F(PyDataSectionTest, AbsentChildrenAreNotErrors)
{
    expectAll({
        {"x['missing'] is None, 'missing' in x, x.has_key('missing')", "(True, False, 0)"},
        {"x.readInt('missing'), x.readInt('missing', 7)", "(0, 7)"},
        {"x.readString('missing', u'x'), type(x.readString('missing', u'x'))", "('x', <type 'str'>)"},
        {"x.readVector2('missing', (1, 2))", "(1, 2)"},
        {"x.readStrings('missing'), x.values('missing'), x.readMatrix('missing').get(3, 3)", "((), [], 0.0)"},
        {"x.has_key('n'), type(x.has_key('n'))", "(1, <type 'int'>)"},
        {"x.readInt('n'), x.readInt64('n'), x.readFloat('f'), x.readBool('flag')", "(5, 5L, 1.5, True)"},
        {"x.readVector3('v'), x.readWideString('w') == u'caf\\xe9'", "((1, 2, 3), True)"},
        {"x.readInt('a/b'), x.readInt('a//b'), x.readInt('a/b/'), x.readInt('/a')", "(7, 7, 7, 0)"},
        {"x[''].name, x.readInt('', 3)", "('x', 3)"},
    });
}

TEST_F(PyDataSectionTest, WrappersAreNewEachTimeAndShareTheSection)
{
    ASSERT_EQ(run("first = x['a']; second = x['a']; first.writeInt('b', 9)"), "");
    expectAll({
        {"first is not second, first == second", "(True, False)"},
        {"second.readInt('b')", "9"},
        {"x['a/b'].asInt, x[u'n'].asInt", "(9, 5)"},
        {"x[5]", "TypeError: expected string or Unicode object, int found"},
        {"x['a\\0ignored'].name", "'a'"},
        {"[c for c in x]", "TypeError: 'ResMgr.DataSection' object is not iterable"},
    });
}

TEST_F(PyDataSectionTest, MembershipLogsWrongKeys)
{
    Logging::testing::ScopedCapture capture;
    expectAll({{"'n' in x, 5 in x, u'n' in x", "(True, False, False)"}});
    EXPECT_EQ(capture.matching("PyDataSection::in expects a string argument.").size(), 2u);
}

TEST_F(PyDataSectionTest, ReadArgumentErrors)
{
    expectAll({
        {"x.readInt('n', 'x')", "TypeError: Expected a string and an optional int"},
        {"x.readInt()", "TypeError: Expected a string and an optional int"},
        {"x.readBool('n', 1L)", "TypeError: Expected a string and an optional bool"},
        {"x.readBool('missing', 'TRUE'), x.readBool('missing', 2)", "(True, True)"},
        {"x.readMatrix('n', 5)", "TypeError: Expected a string and an optional Matrix"},
        {"x.readMatrix('missing', Math.Matrix()).get(2, 2)", "1.0"},
        {"x.readFloat('missing', -1L)", "TypeError: Expected a string and an optional float"},
        {"x.readStrings(u'item')", "TypeError: Expected one string argument."},
        {"x.readStrings()", "TypeError: Expected one string argument."},
        {"x.has_key(5)", "TypeError: Expected a string argument."},
        {"x.child(100)", "IndexError: child index out of range"},
        {"x['n'].childName(0)", "IndexError: child index out of range"},
        {"x.child()", "TypeError: child() expects 1 argument of type size_t"},
    });
}

TEST_F(PyDataSectionTest, ChildrenAndLists)
{
    expectAll({
        {"x.keys()", "['a', 'n', 'f', 'v', 'item', 'item', 'item', 'flag', 'w']"},
        {"len(x), len(x.values()), len(x.values('item')), len(x.values(5)), len(x.values(''))", "(9, 9, 3, 9, 9)"},
        {"[(k, v.asString) for k, v in x.items()][:2]", "[('a', ''), ('n', '5')]"},
        {"x.readStrings('item'), x.readInts('item')", "(('1', '2', 'x'), (1, 2, 0))"},
        {"x.readFloats('item'), x.readVector2s('v')", "((1.0, 2.0, 0.0), ((0, 0),))"},
        {"x.child(1).name, x.childName(4)", "('n', 'item')"},
        {"s.readStrings('x/item')", "('1', '2', 'x')"},
    });
}

TEST_F(PyDataSectionTest, TagAttributes)
{
    ASSERT_EQ(run("x._n = 6; x._f = 2.5; x._v = (1, 2, 3); x._item = 'text\\0cut'; x._w = u'y' * 300"), "");
    expectAll({
        {"x._n.asInt, x._f.asFloat, x._v.asVector3, x._item.asString", "(6, 2.5, (1, 2, 3), 'text')"},
        {"len(x._w.asWideString)", "255"},
        {"x._missing", "AttributeError: 'ResMgr.DataSection' object has no attribute '_missing'"},
        {"setattr(x, '_missing', 5)", "AttributeError: 'ResMgr.DataSection' object has no attribute '_missing'"},
        {"x.has_key('missing')", "0"},
        {"setattr(x, '_n', 5L)",
         "TypeError: PyDataSection._n must be set to a string, float, int, vector2 or vector3 or vector4"},
        {"setattr(x, '_n', [1, 2])",
         "TypeError: PyDataSection._n must be set to a string, float, int, vector2 or vector3 or vector4"},
        {"setattr(x, '_n', (1, 2)) or x._n.asVector2", "(1, 2)"},
        {"x.keys.__name__", "'keys'"},
        {"x.__class__.__name__", "'DataSection'"},
    });
    ASSERT_EQ(run("n = x['n']; n._ = 'own'"), "");
    EXPECT_EQ(eval("n.asString"), "'own'");
}

TEST_F(PyDataSectionTest, ValueAttributes)
{
    ASSERT_EQ(run("n = x['n']"), "");
    expectAll({
        {"n.asInt, n.asInt64, n.asFloat, n.asString, n.asBool", "(5, 5L, 5.0, '5', False)"},
        {"setattr(n, 'asInt', 'x')", "TypeError: asInt must be set to an int"},
        {"setattr(n, 'asFloat', -1L)", "TypeError: asFloat must be set to a float"},
        {"setattr(n, 'asString', 'a\\0b') or len(n.asString)", "3"},
        {"setattr(n, 'asVector4', (1, 2, 3, 4)) or n.asVector4", "(1, 2, 3, 4)"},
        {"setattr(n, 'asBlob', '\\x00\\xff') or (n.asString, n.asBlob)", "('AP8=', '\\x00\\xff')"},
        {"setattr(n, 'asBinary', 'xyz') or n.asString", "'AP8='"},
        {"setattr(n, 'name', 'other')", "TypeError: Sorry, the attribute name in ResMgr.DataSection is read-only"},
        {"setattr(n, 'asMatrix', 5)", "TypeError: asMatrix must be a MatrixProvider"},
        {"x['a'].asMatrix.get(3, 3), x['a'].asMatrix.get(0, 0)", "(1.0, 0.0)"},
        {"setattr(x, 'isAttribute', True)",
         "AttributeError: isAttribute can only be used on XML DataSections which have no children"},
        {"setattr(n, 'isAttribute', 'TRUE') or n.isAttribute", "True"},
        {"delattr(n, 'asInt')", "TypeError: asInt must be set to an int"},
    });
}

TEST_F(PyDataSectionTest, Construction)
{
    expectAll({
        {"len(ResMgr.DataSection()), ResMgr.DataSection().keys(), ResMgr.DataSection().name", "(0, [], '')"},
        {"ResMgr.DataSection('tag', extra=1).name", "'tag'"},
        {"ResMgr.DataSection(5)", "TypeError: PyDataSection() expected an optional string argument"},
        {"type(x) is ResMgr.DataSection", "True"},
    });
    EXPECT_EQ(run("class Mine(ResMgr.DataSection): pass").substr(0, 10), "TypeError:");
}

TEST(PyDataSectionDeathTest, ANullSectionIsFatal)
{
    EXPECT_DEATH({ PyDataSection wrapper{DataSectionPtr()}; }, "PyDataSection: NULL data section passed");
}

} // namespace
