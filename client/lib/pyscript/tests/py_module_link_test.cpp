#include "pyscript/py_module_link.h"

#include <gtest/gtest.h>

#include "pyscript/py_object_plus.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

PyObject* answer()
{
    return PyInt_FromLong(42);
}

PyObject* nothing()
{
    return nullptr;
}

PyObject* echo(PyObject*, PyObject* args)
{
    Py_INCREF(args);
    return args;
}

class PyThing final : public PyObjectPlus {
public:
    static PyTypeObject s_type_;
};

PyTypeObject PyThing::s_type_ = Script::makeType("PyThing", sizeof(PyThing));

const PyModuleResultLink answerLink("linktest.deep", "answer", &answer);
const PyModuleResultLink missingLink("linktest", "missing", &nothing);
const PyModuleMethodLink echoLink("linktest", "echo", &echo, METH_VARARGS);
const PyFactoryMethodLink thingLink("linktest.deep", "Thing", &PyThing::s_type_);

struct Colour_Py_Wrapper {
    static PyTypeObject s_type_;
    static constexpr std::pair<const char*, int32_t> entries[] = {{"RED", 0}, {"GREEN", 1}, {"BLUE", -7}};
};
PyTypeObject Colour_Py_Wrapper::s_type_ = Script::makeType("PyWrapper_Enum_Class", sizeof(PyObject));
const PyFacrotyMethodLinkEnum<Colour_Py_Wrapper> colourLink("linktest", "Colour");

TEST(ModuleLinks, CreateTheDottedModuleChain)
{
    ASSERT_EQ(run("import sys"), "");
    EXPECT_EQ(eval("sys.modules['linktest'].deep is sys.modules['linktest.deep']"), "True");
    EXPECT_EQ(eval("sys.modules['linktest.deep'].answer"), "42");
}

TEST(ModuleLinks, AddModuleFunctions)
{
    ASSERT_EQ(run("import linktest"), "");
    EXPECT_EQ(eval("linktest.echo(1, 'a')"), "(1, 'a')");
    EXPECT_EQ(eval("linktest.echo.__name__"), "'echo'");
    EXPECT_EQ(eval("linktest.echo.__module__"), "'linktest'");
}

TEST(ModuleLinks, NameTypesAfterTheirModuleWhileTheInterpreterRuns)
{
    ASSERT_EQ(run("import linktest.deep"), "");
    EXPECT_EQ(eval("linktest.deep.Thing.__name__"), "'Thing'");
    EXPECT_EQ(eval("linktest.deep.Thing.__module__"), "'linktest.deep'");
    EXPECT_STREQ(PyThing::s_type_.tp_name, "linktest.deep.Thing");
}

TEST(ModuleLinks, ALinkWhoseObjectCannotBeMadeIsLoggedAndLeftOut)
{
    ASSERT_EQ(run("import linktest"), "");
    EXPECT_EQ(eval("hasattr(linktest, 'missing')"), "False");
    bool logged = false;
    for (const auto& record : ScriptTest::startupRecords()) {
        logged = logged || (record.text == "failed to create linktest.missing!\n" &&
                            record.level == Logging::Level::Debug && record.category == "Script");
    }
    EXPECT_TRUE(logged);
}

TEST(ModuleLinks, GiveTypesTheirDeclaredNameBackWhenTheInterpreterStops)
{
    EXPECT_EXIT(
        {
            if (!ScriptTest::startOwnInterpreter()) {
                std::exit(1);
            }
            ScriptTest::host().fini();
            std::fprintf(stderr, "[%s]", PyThing::s_type_.tp_name);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[PyThing\\]");
}

TEST(ModuleLinks, EnumerationTypesCarryTheirValuesAsClassAttributes)
{
    ASSERT_EQ(run("import linktest"), "");
    EXPECT_EQ(eval("(linktest.Colour.RED, linktest.Colour.GREEN, linktest.Colour.BLUE)"), "(0, 1, -7)");
    EXPECT_EQ(eval("linktest.Colour.__name__"), "'Colour'");
    EXPECT_EQ(eval("linktest.Colour()"), "TypeError: linktest.Colour() Cannot directly construct objects of this type");
}

} // namespace
