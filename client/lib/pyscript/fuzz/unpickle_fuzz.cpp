// Pickled values from outside: any bytes give a value or a stand-in, never a
// crash, and never reach a global outside the allowed ones (the import hook
// below records every module a pickle makes the interpreter import).

#include <Python.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pyscript/pickler.h"
#include "pyscript/script_host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/ov_fuzz_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    std::ofstream(root / "ov_site.py") << "import Math\n";
    static Script::ScriptHost host([] { return 0.0; });
    if (!host.init({root.string()}, "fuzz")) {
        std::abort();
    }
    std::filesystem::remove_all(root);
    // Everything the allowed globals need is imported by now; any import
    // from here on comes from a pickle.
    PyRun_SimpleString(
        "import __builtin__, sys\n"
        "_allowed = set(sys.modules)\n"
        "_import = __builtin__.__import__\n"
        "def _guard(name, *args):\n"
        "    if name not in _allowed:\n"
        "        sys.stdout.write('import of %s\\n' % name)\n"
        "        __import__('os').abort()\n"
        "    return _import(name, *args)\n"
        "__builtin__.__import__ = _guard\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PyObject* value = Pickler::unpickle(std::string(reinterpret_cast<const char*>(data), size));
    Py_DECREF(value);
    PyErr_Clear();
    return 0;
}
