#include "script_test_support.h"

#include <gtest/gtest.h>

#include <Python.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "cstdmf/tests/temp_dir.h"
#include "pyscript/script.h"
#include "resmgr/ov_resource.h"

namespace ScriptTest {

namespace {

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void put16(std::string& out, uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A zip archive of stored (uncompressed) files.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string archive;
    std::string directory;
    for (const auto& [name, content] : files) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
        const uint32_t offset = uint32_t(archive.size());
        put32(archive, 0x04034b50);
        put16(archive, 10);
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, 0x21);
        put32(archive, crc);
        put32(archive, uint32_t(content.size()));
        put32(archive, uint32_t(content.size()));
        put16(archive, uint32_t(name.size()));
        put16(archive, 0);
        archive += name;
        archive += content;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, uint32_t(content.size()));
        put32(directory, uint32_t(content.size()));
        put16(directory, uint32_t(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    const uint32_t directoryOffset = uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, uint32_t(files.size()));
    put16(archive, uint32_t(files.size()));
    put32(archive, uint32_t(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

std::string describe(PyObject* type, PyObject* value)
{
    std::string text;
    if (type != nullptr) {
        const char* name = PyExceptionClass_Check(type) ? PyExceptionClass_Name(type) : Py_TYPE(type)->tp_name;
        const char* dot = std::strrchr(name, '.');
        text = std::string(dot != nullptr && std::strncmp(name, "exceptions.", 11) == 0 ? dot + 1 : name);
    }
    if (value != nullptr) {
        if (PyObject* message = PyObject_Str(value)) {
            text += ": ";
            text += PyString_AsString(message);
            Py_DECREF(message);
        }
    }
    PyErr_Clear();
    return text;
}

} // namespace

double& now()
{
    static double time = 0.0;
    return time;
}

Script::ScriptHost& host()
{
    static Script::ScriptHost scriptHost([] { return now(); });
    return scriptHost;
}

void runFrame()
{
    host().update();
}

std::string takeError()
{
    if (!PyErr_Occurred()) {
        return {};
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = describe(type, value);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

std::string run(const std::string& code)
{
    PyObject* main = PyImport_AddModule("__main__");
    PyObject* globals = PyModule_GetDict(main);
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, globals, globals);
    if (result == nullptr) {
        return takeError();
    }
    Py_DECREF(result);
    return {};
}

std::string eval(const std::string& expression)
{
    PyObject* main = PyImport_AddModule("__main__");
    PyObject* globals = PyModule_GetDict(main);
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        return takeError();
    }
    PyObject* text = PyObject_Repr(result);
    Py_DECREF(result);
    std::string repr = PyString_AsString(text);
    Py_DECREF(text);
    return repr;
}

void writeResourceTree(const std::string& root)
{
    const std::filesystem::path base(root);
    writeFile(base / "scripts/client_common/ov_site.py", "site_loaded = True\n");
    writeFile(base / "scripts/client_components/OVPersonality.py",
              "import Orvane\n"
              "calls = []\n"
              "def onInit(isReloading):\n"
              "    calls.append(('onInit', isReloading))\n"
              "def onFini():\n"
              "    Orvane.logInfo('Personality', 'onFini called')\n");
    writeFile(base / "scripts.zip", makeZip({{"scripts/zipped_module.py", "where = 'zip'\n"},
                                             {"scripts/Crypto/__init__.py", ""},
                                             {"scripts/Crypto/Util/__init__.py", ""}}));
}

std::vector<std::string> treePaths(const std::string& root)
{
    return {root + "/scripts/client_common", root + "/scripts/client_components", root + "/scripts/client_common"};
}

void installResolver(const std::string& root)
{
    Script::setPathResolver([root](std::string& path) {
        std::string native = root + "/" + path;
        const Script::FileKind kind = Script::nativeFileKind(native);
        if (kind != Script::FileKind::Absent) {
            path = kind == Script::FileKind::Directory ? native + "/" : native;
        }
        return kind;
    });
}

bool startOwnInterpreter()
{
    static OVTest::TempDir root;
    writeResourceTree(root.path().string());
    installResolver(root.path().string());
    OVResource::init(root.path().string(), false);
    return host().init(treePaths(root.path().string()), "client");
}

bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) {
            return true;
        }
    }
    return false;
}

void expectAll(std::initializer_list<Case> cases)
{
    for (const Case& test : cases) {
        EXPECT_EQ(eval(test.expression), test.expected) << test.expression;
    }
}

} // namespace ScriptTest
