#include "pyscript/py_wrapper.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using ScriptTest::eval;
using ScriptTest::run;

std::string describe(const std::string& name, float scale, std::optional<Vector3> offset)
{
    const Vector3 at = offset.value_or(Vector3(0.f, 0.f, 0.f));
    char text[96];
    std::snprintf(text, sizeof text, "%s %g (%g, %g, %g)", name.c_str(), double(scale), double(at.x), double(at.y),
                  double(at.z));
    return text;
}

int32_t seven()
{
    return 7;
}

// Leaves a script error behind a result, as buggy native code may.
int32_t leaky()
{
    PyErr_SetString(PyExc_RuntimeError, "left behind");
    return 1;
}

PyObject* failing()
{
    PyErr_SetString(PyExc_ValueError, "native failure");
    return nullptr;
}

std::optional<Script::ApiError> refusing(int32_t code)
{
    if (code == 0) {
        return std::nullopt;
    }
    return OV::makePyError(code, "refused");
}

// The sequence's length and the list's, as one number.
int32_t lengths(const Script::ScriptSequence& sequence, const Script::ScriptList& list)
{
    return int32_t(PySequence_Size(sequence.object.get()) * 10 + PyList_GET_SIZE(list.object.get()));
}

const Script::ModuleFunction<&describe, "describe"> describeLink("wrappertest");
const Script::ModuleFunction<&lengths, "lengths"> lengthsLink("wrappertest");
const Script::ModuleFunction<&seven, "seven"> sevenLink("wrappertest");
const Script::ModuleFunction<&leaky, "leaky"> leakyLink("wrappertest");
const Script::ModuleFunction<&failing, "failing"> failingLink("wrappertest");
const Script::ModuleFunction<&refusing, "refusing"> refusingLink("wrappertest");

class PyCounter final : public PyObjectPlus {
public:
    PyCounter() : PyObjectPlus(&s_type_) {}

    int32_t add(int32_t amount)
    {
        total_ += amount;
        return total_;
    }
    void spoil() { PyErr_SetString(PyExc_RuntimeError, "spoilt"); }

    static PyTypeObject s_type_;

private:
    int32_t total_ = 0;
};

PyMethodDef counterMethods[] = {
    {"add", Script::asCFunction(&Script::pyMethod<&PyCounter::add, "add">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"spoil", Script::asCFunction(&Script::pyMethod<&PyCounter::spoil, "spoil">), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject PyCounter::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyCounter", sizeof(PyCounter));
    type.tp_methods = counterMethods;
    return type;
}();

TEST(ScriptWrapper, ConvertsArgumentsAndResults)
{
    ASSERT_EQ(run("import wrappertest as w"), "");
    EXPECT_EQ(eval("w.describe('a', 2)"), "'a 2 (0, 0, 0)'");
    EXPECT_EQ(eval("w.describe(u'b', 1.5, (1, 2, 3))"), "'b 1.5 (1, 2, 3)'");
    EXPECT_EQ(eval("w.describe('c', 1, ignored=True)"), "'c 1 (0, 0, 0)'");
    EXPECT_EQ(eval("w.seven()"), "7");
    EXPECT_EQ(eval("w.refusing(0)"), "None");
    EXPECT_EQ(eval("w.lengths((1, 2), [3])"), "21");
    EXPECT_EQ(eval("w.lengths('abc', [])"), "30");
}

TEST(ScriptWrapper, RefusesWrongArgumentsWithTheStandardTexts)
{
    ASSERT_EQ(run("import wrappertest as w"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"w.describe('a')",
         "TypeError: describe() expects between 2 and 3 arguments of types OV::string, float, Vector3"},
        {"w.describe('a', 1, (0, 0, 0), 4)",
         "TypeError: describe() expects between 2 and 3 arguments of types OV::string, float, Vector3"},
        {"w.describe(1, 2)", "TypeError: () argument 1 must be set to a string."},
        {"w.describe('a', 'b')", "TypeError: () argument 2 must be set to a float"},
        {"w.describe('a', 1, [1, 2, 3])",
         "TypeError: () argument 3 optionally must be set to a Vector3 or a tuple of 3 floats"},
        {"w.seven(1)", "TypeError: seven() takes no arguments."},
        {"w.lengths(5, [])", "TypeError: () argument 1 must be set to a ScriptSequence object. Got int type instead."},
        {"w.lengths([], (1,))", "TypeError: () argument 2 must be set to a ScriptList object. Got tuple type instead."},
        {"w.lengths([])", "TypeError: lengths() expects 2 arguments of types ScriptSequence, ScriptList"},
        {"w.failing()", "ValueError: native failure"},
        {"w.refusing(25)", "ValueError: refused"},
        {"w.refusing(99)", "Exception: refused"},
    };
    for (const auto& [expression, error] : cases) {
        EXPECT_EQ(eval(expression), error) << expression;
    }
}

TEST(ScriptWrapper, AnErrorLeftBehindAResultIsLoggedAndTheCallFails)
{
    ASSERT_EQ(run("import wrappertest as w"), "");
    ScopedCapture capture;
    EXPECT_EQ(eval("w.leaky()"), "SystemError: error return without exception set");
    const auto records = capture.matching("raised a python exception");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "leaky raised a python exception which will not be handled.\n");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Script");
    EXPECT_EQ(records[0].functionName, "_py_leaky");
    EXPECT_EQ(capture.matching("RuntimeError: left behind").size(), 1u);
}

TEST(ScriptWrapper, BindsMethodsToTheirNativeObject)
{
    PyModule_AddObject(PyImport_AddModule("__main__"), "counter", new PyCounter);
    EXPECT_EQ(eval("(counter.add(2), counter.add(3))"), "(2, 5)");
    EXPECT_EQ(eval("counter.add()"), "TypeError: add() expects 1 argument of type int");

    ScopedCapture capture;
    EXPECT_EQ(eval("counter.spoil()").substr(0, 11), "SystemError");
    const auto records = capture.matching("raised a python exception");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "pThis->spoil raised a python exception which will not be handled.\n");
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(run("del counter"), "");
}

TEST(ArgumentError, ShowsTheDeclaredTypeNames)
{
    struct Case {
        int32_t minArgs;
        int32_t maxArgs;
        std::vector<const char*> types;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, {}, "f() takes no arguments."},
        {3, 0, {}, "f() takes no arguments."},
        {1, 1, {"SpaceID"}, "f() expects 1 argument of type SpaceID"},
        {2, 2, {"SpaceID", "Vector3"}, "f() expects 2 arguments of types SpaceID, Vector3"},
        {0, 1, {"double"}, "f() expects between 0 and 1 arguments of types double"},
        {1, 1, {"SmartPointer<PyObject>"}, "f() expects 1 argument of type PyObject"},
        {1, 1, {"SmartPointer<X"}, "f() expects 1 argument of type "},
        {1, 1, {"SmartPointer<X>"}, "f() expects 1 argument of type X"},
        {1, 1, {"MatrixProviderPtr"}, "f() expects 1 argument of type MatrixProvider"},
        {1, 1, {"Ptr"}, "f() expects 1 argument of type Ptr"},
        {1, 1, {"PyModel**"}, "f() expects 1 argument of type PyModel"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Script::raiseArgumentError("f", test.minArgs, test.maxArgs, test.types), nullptr);
        EXPECT_EQ(ScriptTest::takeError(), std::string("TypeError: ") + test.text);
    }
}

} // namespace
