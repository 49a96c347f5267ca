#include "pyscript/script.h"

#include <Python.h>
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

TEST(ScriptInit, StartsWithTheCallerPathsThenTheScriptArchiveThenTheStandardLibrary)
{
    ASSERT_TRUE(ScriptTest::started());
    ASSERT_EQ(run("import sys"), "");
    const std::string& root = ScriptTest::resourceRoot();
    // Repeats dropped; the archive resolved through the resource tree.
    const std::string expected = "[u'" + root + "/scripts/client_common', u'" + root +
                                 "/scripts/client_components', u'" + root + "/scripts.zip/scripts']";
    EXPECT_EQ(eval("sys.path[:3]"), expected);
    EXPECT_EQ(eval("[p for p in sys.path[3:] if not p.startswith('/usr/lib/python2.7')]"), "[]");
    EXPECT_EQ(eval("__import__('zipped_module').where"), "'zip'");
    EXPECT_EQ(eval("__import__('zipped_module').__file__.startswith(sys.path[2])"), "True");
    // The standard library stays importable after the resource paths.
    EXPECT_EQ(run("import cPickle, copy_reg, json"), "");
}

TEST(ScriptInit, SetsUpTheInterpreterAsTheClientExpects)
{
    ASSERT_EQ(run("import sys, gc, zipimport, Orvane"), "");
    EXPECT_EQ(eval("gc.isenabled()"), "False");
    EXPECT_EQ(eval("sys.path_hooks[0] is zipimport.zipimporter"), "True");
    EXPECT_EQ(eval("Orvane.component"), "'client'");
    EXPECT_EQ(eval("sys.argv"), "['seaclient', '--res', 'sample']");
    EXPECT_EQ(eval("__import__('ov_site').site_loaded"), "True");
    EXPECT_TRUE(Script::isInitialised());
    EXPECT_FALSE(Script::isFinalised());

    bool loggedStart = false;
    for (const auto& record : ScriptTest::startupRecords()) {
        loggedStart = loggedStart || (record.text == "Python initialized\n" && record.category == "Script" &&
                                      record.level == Logging::Level::Debug);
    }
    EXPECT_TRUE(loggedStart);
}

TEST(ScriptInit, OffersTheCryptoAndSha3Modules)
{
    ASSERT_EQ(run("import _crypto, sys\n"
                  "counter = sys.modules['Crypto.Util._counter']\n"),
              "");
    EXPECT_EQ(eval("counter._PCT_CTR_ABI_VERSION"), "1");
    EXPECT_EQ(eval("(counter.CounterBE.__name__, counter.CounterLE.__name__)"), "('CounterBE', 'CounterLE')");
    // A counter returns the whole block, then steps; once wrapped it stops
    // unless wrapping is allowed.
    ASSERT_EQ(run("c = counter._newBE('P', 'S', '\\x00\\xfe')\n"
                  "blocks = [c(), c(), c()]\n"),
              "");
    EXPECT_EQ(eval("blocks"), "['P\\x00\\xfeS', 'P\\x00\\xffS', 'P\\x01\\x00S']");
    EXPECT_EQ(eval("c.next_value()"), "257L");
    ASSERT_EQ(run("w = counter._newLE('', '', '\\xff')\nfirst = w()\n"), "");
    EXPECT_EQ(eval("(first, w.carry)"), "('\\xff', 1)");
    EXPECT_EQ(eval("w()"), "OverflowError: counter wrapped without allow_wraparound");
    EXPECT_EQ(eval("counter._newBE('', '', '')"), "ValueError: initval length too small (must be >= 1 byte)");
    EXPECT_EQ(eval("'Crypto.Cipher._AES' in sys.modules"), "True");

    ASSERT_EQ(run("import _sha3"), "");
    EXPECT_EQ(eval("_sha3.sha3_256('abc').hexdigest()"),
              "'3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532'");
    EXPECT_EQ(eval("_sha3.sha3_224().digest_size"), "28");
    EXPECT_EQ(eval("_sha3.shake_128('').hexdigest(4)"), "'7f9c2ba4'");
    ASSERT_EQ(run("h = _sha3.sha3_512('a')\ng = h.copy()\ng.update('b')\n"), "");
    EXPECT_EQ(eval("h.hexdigest() == _sha3.sha3_512('a').hexdigest()"), "True");
    EXPECT_EQ(eval("g.hexdigest() == _sha3.sha3_512('ab').hexdigest()"), "True");
}

TEST(ScriptModules, GetOrCreateModuleBuildsTheMissingChain)
{
    PyObject* module = Script::getOrCreateModule("madeup.inner.leaf");
    ASSERT_NE(module, nullptr);
    Py_DECREF(module);
    ASSERT_EQ(run("import sys"), "");
    EXPECT_EQ(eval("sys.modules['madeup'].inner is sys.modules['madeup.inner']"), "True");
    EXPECT_EQ(eval("sys.modules['madeup.inner'].leaf is sys.modules['madeup.inner.leaf']"), "True");

    // Below a real package the missing part is created.
    module = Script::getOrCreateModule("json.invented");
    ASSERT_NE(module, nullptr);
    Py_DECREF(module);
    EXPECT_EQ(eval("sys.modules['json'].invented is sys.modules['json.invented']"), "True");
    EXPECT_EQ(eval("sys.modules['json'].dumps([1])"), "'[1]'");
}

TEST(ScriptModules, GetOrCreateModuleRefusesNamesOf520CharactersOrMore)
{
    const std::string accepted = "long_" + std::string(514, 'a');
    ASSERT_EQ(accepted.size(), 519u);
    PyObject* module = Script::getOrCreateModule(accepted.c_str());
    ASSERT_NE(module, nullptr);
    Py_DECREF(module);

    const std::string refused = accepted + "b";
    EXPECT_EQ(Script::getOrCreateModule(refused.c_str()), nullptr);
    EXPECT_EQ(ScriptTest::takeError(), "OverflowError: module path are too long to create");
}

TEST(ScriptModules, RunStringEvaluatesOneExpressionInMain)
{
    PyObject* two = Script::runString("1+1");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(PyInt_AsLong(two), 2);
    Py_DECREF(two);

    ASSERT_EQ(run("answer = 42"), "");
    PyObject* answer = Script::runString("answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(PyInt_AsLong(answer), 42);
    Py_DECREF(answer);

    EXPECT_EQ(Script::runString("x = 1"), nullptr);
    EXPECT_EQ(ScriptTest::takeError().substr(0, 11), "SyntaxError");
}

TEST(ScriptModules, FindModuleLooksThroughHooksAndPaths)
{
    std::string path;
    EXPECT_TRUE(Script::findModule("OVPersonality", &path));
    EXPECT_EQ(path, ScriptTest::resourceRoot() + "/scripts/client_components/OVPersonality.py");
    EXPECT_TRUE(Script::findModule("zipped_module", &path));
    EXPECT_EQ(path, ScriptTest::resourceRoot() + "/scripts.zip/scripts/zipped_module.py");
    EXPECT_FALSE(Script::findModule("no_such_module_here"));
    EXPECT_FALSE(PyErr_Occurred());
}

} // namespace
