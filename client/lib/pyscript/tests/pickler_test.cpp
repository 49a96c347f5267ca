#include "pyscript/pickler.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/internal/address_text.h"
#include "pyscript/internal/pickle_scan.h"
#include "pyscript/py_module_link.h"
#include "script_test_support.h"

namespace {

using namespace std::string_literals;
using ScriptTest::eval;
using ScriptTest::run;

// The pickle of an expression, made by the interpreter.
std::string pickled(const std::string& expression, int protocol = 2)
{
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    const std::string code = "__import__('cPickle').dumps(" + expression + ", " + std::to_string(protocol) + ")";
    PyObject* bytes = PyRun_String(code.c_str(), Py_eval_input, main, main);
    if (bytes == nullptr) {
        ADD_FAILURE() << code << ": " << ScriptTest::takeError();
        return {};
    }
    std::string result(PyString_AS_STRING(bytes), size_t(PyString_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

// A factory registered in _OVp as the engine's data types register theirs.
PyObject* rebuildTuple(PyObject*, PyObject* args)
{
    Py_INCREF(args);
    return args;
}
const PyModuleMethodLink rebuildTupleLink("_OVp", "PicklerTestTuple", &rebuildTuple, METH_VARARGS);

bool isStandIn(PyObject* value)
{
    return std::string(Py_TYPE(value)->tp_name) == "FailedUnpickle";
}

std::string unpickledRepr(const std::string& data)
{
    PyObject* value = Pickler::unpickle(data);
    PyModule_AddObject(PyImport_AddModule("__main__"), "unpickled", value);
    return eval("unpickled");
}

TEST(Pickler, ReadsPlainValuesAndEngineTypes)
{
    ASSERT_EQ(run("import Math"), "");
    EXPECT_EQ(unpickledRepr(pickled("{'a': [1, 2.5, u'x', (None, True)], 'b': set([3])}")),
              "{'a': [1, 2.5, u'x', (None, True)], 'b': set([3])}");
    EXPECT_EQ(unpickledRepr(pickled("Math.Vector3(1, 2, 3)")), "(1, 2, 3)");
    EXPECT_EQ(unpickledRepr(pickled("{'v': Math.Vector2(1, 2)}", 2)), "{'v': (1, 2)}");
    EXPECT_EQ(unpickledRepr(pickled("[1, 'two']", 0)), "[1, 'two']");
}

TEST(Pickler, BytesThatAreNoPickleBecomeAStandIn)
{
    Logging::testing::ScopedCapture capture;
    const std::string bytes("not\0a pickle", 12);
    PyObject* standIn = Pickler::unpickle(bytes);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(Py_TYPE(standIn)->tp_name, "FailedUnpickle");
    EXPECT_EQ(Pickler::pickle(ScriptObject::borrow(standIn)), bytes);

    PyObject* text = PyObject_Repr(standIn);
    EXPECT_EQ(std::string(PyString_AsString(text)), "FailedUnpickle at " + Script::addressText(standIn));
    Py_DECREF(text);
    Py_DECREF(standIn);

    const auto failed = capture.matching("Pickler::unpickle: Failed to unpickle. Using stand-in object.\n");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, Logging::Level::Debug);
    EXPECT_EQ(failed[0].category, "Script");
    EXPECT_FALSE(PyErr_Occurred());

    PyObject* empty = Pickler::unpickle("");
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(empty)), "");
    PyModule_AddObject(PyImport_AddModule("__main__"), "standIn", Pickler::unpickle("x"));
    EXPECT_EQ(eval("type(standIn)()"), "TypeError: cannot create 'FailedUnpickle' instances");
}

// Pickles from outside may name only what the engine allows: anything else
// becomes a stand-in, and its code never runs.
TEST(Pickler, RefusesPicklesThatNameAnythingElse)
{
    ASSERT_EQ(run("import os\nran = []\n"
                  "class Trap(object):\n"
                  "    def __reduce__(self):\n"
                  "        return (eval, (\"__import__('__main__').ran.append('trap')\",))\n"),
              "");
    const std::string hostile[] = {
        pickled("Trap()"),
        "cos\nsystem\n(S'true'\ntR.",
        "c__builtin__\neval\n(S'1'\ntR.",
        "ccopy_reg\n_reconstructor\n(c__builtin__\nobject\nc__builtin__\nobject\nNtR.",
    };
    for (const std::string& bytes : hostile) {
        PyObject* value = Pickler::unpickle(bytes);
        EXPECT_STREQ(Py_TYPE(value)->tp_name, "FailedUnpickle");
        EXPECT_EQ(Pickler::pickle(ScriptObject::steal(value)), bytes);
    }
    EXPECT_EQ(eval("ran"), "[]");
}

// _OVp lends a pickle its registered factories and nothing else: neither
// the module's own attributes nor what scripts put there.
TEST(Pickler, FactoryModuleLendsOnlyRegisteredFactories)
{
    EXPECT_EQ(unpickledRepr("\x80\x02"
                            "c_OVp\nPicklerTestTuple\nK\x01K\x02\x86R."),
              "(1, 2)");
    ASSERT_EQ(run("import _OVp\n_OVp.Scripted = lambda *a: a\nbefore = dict(_OVp.__dict__)"), "");
    const std::string hostile[] = {
        // _OVp.__dict__['PicklerTestTuple'] = set
        "c_OVp\n__dict__\nS'PicklerTestTuple'\nc__builtin__\nset\ns.",
        "c_OVp\n__setattr__\n(S'x'\nI1\ntR.",
        "c_OVp\n__class__\n(S'm'\ntR.",
        "c_OVp\nScripted\n(I1\ntR.",
        "c_OVp\nNoSuchFactory\n(tR.",
    };
    for (const std::string& bytes : hostile) {
        SCOPED_TRACE(bytes);
        PyObject* value = Pickler::unpickle(bytes);
        EXPECT_TRUE(isStandIn(value));
        Py_DECREF(value);
    }
    EXPECT_EQ(eval("before == _OVp.__dict__"), "True");
}

// What one unpickle builds stays within a multiple of its size.
TEST(Pickler, RefusesPicklesThatBuildFarBeyondTheirSize)
{
    // bytearray(2**31 - 1): 33 bytes asking for 2 GiB.
    const std::string hugeArray =
        "\x80\x02"
        "c__builtin__\nbytearray\nJ\xff\xff\xff\x7f\x85R."s;
    ASSERT_EQ(hugeArray.size(), 33u);
    // One list of 1000 elements handed to set() 1000 times.
    std::string repeated =
        "\x80\x02"
        "c__builtin__\nset\nq\x00]q\x01("s;
    for (int i = 0; i < 1000; ++i) {
        repeated += "K\x01";
    }
    repeated += "e(";
    for (int i = 0; i < 1000; ++i) {
        repeated += "h\x00h\x01\x85R"s;
    }
    repeated += "l.";
    const std::string refused[] = {
        hugeArray,
        "c__builtin__\nbytearray\n(L4294967296L\ntR.",
        repeated,
    };
    for (const std::string& bytes : refused) {
        SCOPED_TRACE(bytes.substr(0, 40));
        PyObject* value = Pickler::unpickle(bytes);
        EXPECT_TRUE(isStandIn(value));
        Py_DECREF(value);
    }
    // What the pickler itself writes for these types still reads.
    EXPECT_EQ(unpickledRepr(pickled("[set([i, -i]) for i in range(300)][-1]")), "set([299, -299])");
    EXPECT_EQ(unpickledRepr(pickled("(bytearray('ab\\xff'), frozenset('xy'), complex(1, 2))")),
              "(bytearray(b'ab\\xff'), frozenset(['y', 'x']), (1+2j))");
    EXPECT_EQ(unpickledRepr(pickled("[bytearray('x' * 5000) for i in range(20)][7][:3]")), "bytearray(b'xxx')");
}

// Decimal text integers cost time quadratic in their digits: they are
// bounded, wherever the opcode walk finds them, and only there.
TEST(Pickler, BoundsTheDigitsOfTextIntegers)
{
    const size_t most = Script::pickle_scan::kMaxTextIntegerDigits;
    const std::string longest(most, '7');
    for (const std::string opcode : {"L", "I"}) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(unpickledRepr(opcode + longest + "\n."), longest + "L");
        PyObject* value = Pickler::unpickle(opcode + longest + "1\n.");
        EXPECT_TRUE(isStandIn(value));
        Py_DECREF(value);
    }
    // The same digits inside a string's bytes are no integer.
    const std::string text = "L" + std::string(5000, '1') + "\n";
    std::string counted = "T";
    for (int i = 0; i < 4; ++i) {
        counted += static_cast<char>(text.size() >> (8 * i));
    }
    EXPECT_EQ(unpickledRepr(counted + text + "0S'x'\n.").size(), 3u);
    EXPECT_EQ(unpickledRepr("S'" + text.substr(0, 5000) + "'\n0I5\n."), "5");
}

// The walk agrees with the interpreter's own table of opcodes, so it stays
// in step with the unpickler.
TEST(Pickler, OpcodeWalkMatchesTheInterpreterTable)
{
    using Script::pickle_scan::Argument;
    const std::map<std::string, Argument> kinds = {
        {"", Argument::none},
        {"uint1", Argument::fixed1},
        {"uint2", Argument::fixed2},
        {"int4", Argument::fixed4},
        {"float8", Argument::fixed8},
        {"string1", Argument::counted1},
        {"long1", Argument::counted1},
        {"string4", Argument::counted4},
        {"unicodestring4", Argument::counted4},
        {"long4", Argument::counted4},
        {"floatnl", Argument::line},
        {"decimalnl_short", Argument::line},
        {"decimalnl_long", Argument::line},
        {"stringnl", Argument::line},
        {"stringnl_noescape", Argument::line},
        {"unicodestringnl", Argument::line},
        {"stringnl_noescape_pair", Argument::twoLines},
    };
    ASSERT_EQ(run("import pickletools\n"
                  "table = dict((ord(o.code), o.arg.name if o.arg else '') for o in pickletools.opcodes)"),
              "");
    PyObject* table = PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "table");
    ASSERT_NE(table, nullptr);
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(opcode);
        PyObject* key = PyInt_FromLong(opcode);
        PyObject* name = PyDict_GetItem(table, key);
        Py_DECREF(key);
        const Argument expected = name == nullptr ? Argument::unknown : kinds.at(PyString_AsString(name));
        EXPECT_EQ(Script::pickle_scan::argumentOf(uint8_t(opcode)), expected);
    }
}

TEST(Pickler, WritesNothingButStandIns)
{
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(PyInt_FromLong(3))), "");
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(Py_BuildValue("[i]", 3))), "");
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(Pickler::pickle(ScriptObject()), "");
    EXPECT_EQ(capture.matching("Pickler::pickle: attempting to pickle NULL\n").size(), 1u);
}

} // namespace
