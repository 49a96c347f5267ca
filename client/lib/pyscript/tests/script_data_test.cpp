#include "pyscript/script_data.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <functional>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/py_vector.h"
#include "script_test_support.h"

namespace {

// The outcome of a setData call: the stored value as text, or the error.
template <class T>
std::string convert(const std::string& expression, T initial = T{})
{
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* object = PyRun_String(expression.c_str(), Py_eval_input, main, main);
    if (object == nullptr) {
        return "bad expression: " + ScriptTest::takeError();
    }
    T value = initial;
    const int result = Script::setData(object, value, "v");
    Py_DECREF(object);
    if (result != 0) {
        return ScriptTest::takeError();
    }
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", double(value));
        return text;
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else {
        return "?";
    }
}

std::string vectorText(const Vector3& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", double(v.x), double(v.y), double(v.z));
    return text;
}

TEST(SetData, Integers)
{
    const std::pair<const char*, const char*> ints[] = {
        {"3.9", "3"},
        {"-3.9", "-3"},
        {"True", "1"},
        {"2147483647", "2147483647"},
        {"-2147483648L", "-2147483648"},
        {"2147483648", "TypeError: v must be set to an int"},
        {"2147483648L", "TypeError: v must be set to an int"},
        {"'1'", "TypeError: v must be set to an int"},
        {"None", "TypeError: v must be set to an int"},
    };
    for (const auto& [expression, expected] : ints) {
        EXPECT_EQ(convert<int32_t>(expression), expected) << expression;
    }

    const std::pair<const char*, const char*> uints[] = {
        {"-1.0", "4294967295"},
        {"4294967295L", "4294967295"},
        {"4294967295", "4294967295"},
        {"-1", "TypeError: v must be set to an uint32_t"},
        {"4294967296L", "TypeError: v must be set to an uint32_t"},
    };
    for (const auto& [expression, expected] : uints) {
        EXPECT_EQ(convert<uint32_t>(expression), expected) << expression;
    }

    EXPECT_EQ(convert<uint8_t>("255"), "255");
    EXPECT_EQ(convert<uint8_t>("256"), "TypeError: Integer is out of range");
    EXPECT_EQ(convert<uint8_t>("-1"), "TypeError: Integer is out of range");
    EXPECT_EQ(convert<uint8_t>("'a'"), "TypeError: v must be set to an int");
    EXPECT_EQ(convert<int8_t>("-128"), "-128");
    EXPECT_EQ(convert<int8_t>("128"), "TypeError: Integer is out of range");
    EXPECT_EQ(convert<int16_t>("-32769"), "TypeError: Integer is out of range");

    EXPECT_EQ(convert<int64_t>("-5000000000"), "-5000000000");
    EXPECT_EQ(convert<int64_t>("2**63"), "TypeError: v must be set to a long");
    EXPECT_EQ(convert<int64_t>("-2.5"), "-2");

    const std::pair<const char*, const char*> uint64s[] = {
        {"-1", "ValueError: Cannot set v of type unsigned long to -1"},
        {"-1L", "TypeError: v must be set to a unsigned long"},
        {"-5000000000", "TypeError: v must be set to a unsigned long"},
        {"2**64-1", "18446744073709551615"},
        {"2**64", "TypeError: v must be set to a unsigned long"},
        {"-1.0", "18446744073709551615"},
        {"1e19", "10000000000000000000"},
        {"'1'", "TypeError: v must be set to a unsigned long"},
    };
    for (const auto& [expression, expected] : uint64s) {
        EXPECT_EQ(convert<uint64_t>(expression), expected) << expression;
    }
}

TEST(SetData, BoolsAndFloats)
{
    const std::pair<const char*, const char*> bools[] = {
        {"'TRUE'", "true"},
        {"'False'", "false"},
        {"0L", "false"},
        {"5L", "true"},
        {"2**40", "true"},
        {"'yes'", "TypeError: v must be set to a bool"},
        {"1.0", "TypeError: v must be set to a bool"},
        {"None", "TypeError: v must be set to a bool"},
        {"u'true'", "TypeError: v must be set to a bool"},
    };
    for (const auto& [expression, expected] : bools) {
        EXPECT_EQ(convert<bool>(expression), expected) << expression;
    }

    EXPECT_EQ(convert<float>("0.1"), "0.10000000149011612");
    EXPECT_EQ(convert<float>("-1"), "-1");
    EXPECT_EQ(convert<float>("4294967295L"), "4294967296");
    EXPECT_EQ(convert<float>("-1L"), "TypeError: v must be set to a float");
    EXPECT_EQ(convert<float>("2**40"), "TypeError: v must be set to a float");
    EXPECT_EQ(convert<float>("'1'"), "TypeError: v must be set to a float");
    EXPECT_EQ(convert<double>("0.1"), "0.10000000000000001");

    Logging::testing::ScopedCapture capture;
    float value = 5.f;
    PyObject* negativeLong = PyLong_FromLong(-1);
    EXPECT_FALSE(Script::setData(ScriptObject::steal(negativeLong), value, ScriptErrorPrint("float handler")));
    EXPECT_EQ(value, 5.f);
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_EQ(capture.matching("float handler").size(), 1u);
    EXPECT_EQ(capture.matching("TypeError:  must be set to a float").size(), 1u);
}

TEST(SetData, Vectors)
{
    ASSERT_EQ(ScriptTest::run("import Math"), "");
    Vector2 v2;
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    const auto object = [main](const char* expression) {
        return ScriptObject::steal(PyRun_String(expression, Py_eval_input, main, main));
    };
    EXPECT_EQ(Script::setData(object("(1, 2)").get(), v2, "v"), 0);
    EXPECT_EQ(v2, Vector2(1.f, 2.f));
    for (const char* refused : {"[1, 2]", "(1, 2, 3)", "Math.Vector3(1, 2, 3)", "('a', 2)"}) {
        EXPECT_EQ(Script::setData(object(refused).get(), v2, "v"), -1) << refused;
        EXPECT_EQ(ScriptTest::takeError(), "TypeError: v must be set to a Vector2 or tuple of 2 floats");
        EXPECT_EQ(v2, Vector2(1.f, 2.f));
    }
    EXPECT_EQ(Script::setData(object("Math.Vector2(3, 4)").get(), v2, "v"), 0);
    EXPECT_EQ(v2, Vector2(3.f, 4.f));

    // A failed conversion leaves the whole destination as it was.
    Vector3 v3(7.f, 8.f, 9.f);
    EXPECT_EQ(Script::setData(object("(1, 'a', 3)").get(), v3, "v"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: v must be set to a Vector3 or a tuple of 3 floats");
    EXPECT_EQ(vectorText(v3), "7 8 9");

    Vector4 v4;
    EXPECT_EQ(Script::setData(object("(1, 2L, 3.5, True)").get(), v4, "v"), 0);
    EXPECT_EQ(v4, Vector4(1.f, 2.f, 3.5f, 1.f));
    EXPECT_EQ(Script::setData(nullptr, v4, "v"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: v must be set to a Vector4 or tuple of 4 floats");
}

TEST(SetData, Strings)
{
    EXPECT_EQ(convert<std::string>("u'\\xe9'"), "\xC3\xA9");
    EXPECT_EQ(convert<std::string>("'a\\x00b'"), std::string("a\0b", 3));
    EXPECT_EQ(convert<std::string>("1"), "TypeError: v must be set to a string.");

    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    std::u16string wide;
    PyObject* text = PyRun_String("u'a\\U0001F600'", Py_eval_input, main, main);
    ASSERT_EQ(Script::setData(text, wide, "v"), 0);
    EXPECT_EQ(wide, u"a\U0001F600");
    EXPECT_EQ(wide.size(), 3u);
    PyObject* back = Script::getData(wide);
    EXPECT_EQ(PyObject_RichCompareBool(back, text, Py_EQ), 1);
    Py_DECREF(back);
    Py_DECREF(text);
    PyObject* undecodable = PyString_FromString("\xff");
    EXPECT_EQ(Script::setData(undecodable, wide, "v"), -1);
    EXPECT_EQ(ScriptTest::takeError(), "TypeError: v must be set to a wide string.");
    Py_DECREF(undecodable);
}

TEST(GetData, GivesTheScriptTypesOfTheOriginal)
{
    const auto repr = [](PyObject* object) {
        PyObject* text = PyObject_Repr(object);
        std::string result = PyString_AsString(text);
        Py_DECREF(text);
        Py_DECREF(object);
        return result;
    };
    EXPECT_EQ(repr(Script::getData(int64_t(5))), "5L");
    EXPECT_EQ(repr(Script::getData(uint32_t(4000000000u))), "4000000000L");
    EXPECT_EQ(repr(Script::getData(uint32_t(7))), "7");
    EXPECT_EQ(repr(Script::getData(uint64_t(7))), "7L");
    EXPECT_EQ(repr(Script::getData(int32_t(-7))), "-7");
    EXPECT_EQ(repr(Script::getData(ScriptObject())), "None");
    EXPECT_EQ(repr(Script::getData(Vector3(1.f, 2.f, 3.f))), "(1, 2, 3)");
    PyObject* vector = Script::getData(Vector2(1.f, 2.f));
    EXPECT_FALSE(static_cast<PyVector<Vector2>*>(static_cast<PyObjectPlus*>(vector))->isReadOnly());
    Py_DECREF(vector);
}

} // namespace
