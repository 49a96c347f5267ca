// Calls of native code from script loops: a method bound through the
// standard wrapper against a hand-written PyCFunction doing the same work,
// and Math.Vector3 arithmetic.

#include <Python.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "pyscript/py_wrapper.h"
#include "pyscript/script_host.h"

namespace {

class PyAccumulator final : public PyObjectPlus {
public:
    PyAccumulator() : PyObjectPlus(&s_type_) {}

    int32_t add(int32_t amount)
    {
        total_ += amount;
        return total_;
    }

    // The same work without the wrapper.
    static PyObject* plainAdd(PyObject* self, PyObject* args)
    {
        int amount = 0;
        if (!PyArg_ParseTuple(args, "i:plainAdd", &amount)) {
            return nullptr;
        }
        return PyInt_FromLong(static_cast<PyAccumulator*>(static_cast<PyObjectPlus*>(self))->add(amount));
    }

    static PyTypeObject s_type_;

private:
    int32_t total_ = 0;
};

PyMethodDef accumulatorMethods[] = {
    {"add", Script::asCFunction(&Script::pyMethod<&PyAccumulator::add, "add">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"plainAdd", &PyAccumulator::plainAdd, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject PyAccumulator::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyAccumulator", sizeof(PyAccumulator));
    type.tp_methods = accumulatorMethods;
    return type;
}();

// One interpreter for the whole run, over a minimal resource tree.
PyObject* globals()
{
    static PyObject* const mainGlobals = [] {
        char pattern[] = "/tmp/ov_bench_XXXXXX";
        const std::filesystem::path root = ::mkdtemp(pattern);
        std::ofstream(root / "ov_site.py") << "\n";
        static Script::ScriptHost host([] { return 0.0; });
        if (!host.init({root.string()}, "bench")) {
            std::abort();
        }
        std::filesystem::remove_all(root);
        PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
        PyDict_SetItemString(main, "accumulator", new PyAccumulator);
        return main;
    }();
    return mainGlobals;
}

// Runs `loop` (which reads the iteration count n) and reports calls.
void runLoop(benchmark::State& state, const char* loop)
{
    PyObject* main = globals();
    PyObject* code = Py_CompileString(loop, "<bench>", Py_file_input);
    PyObject* count = PyInt_FromLong(long(state.range(0)));
    PyDict_SetItemString(main, "n", count);
    for (auto _ : state) {
        PyObject* result = PyEval_EvalCode(reinterpret_cast<PyCodeObject*>(code), main, main);
        if (result == nullptr) {
            PyErr_Print();
            state.SkipWithError("script failed");
            break;
        }
        Py_DECREF(result);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    Py_DECREF(count);
    Py_DECREF(code);
}

void BM_WrappedMethodCall(benchmark::State& state)
{
    runLoop(state, "add = accumulator.add\nfor i in xrange(n): add(1)\n");
}

void BM_PlainCFunctionCall(benchmark::State& state)
{
    runLoop(state, "add = accumulator.plainAdd\nfor i in xrange(n): add(1)\n");
}

void BM_Vector3Arithmetic(benchmark::State& state)
{
    runLoop(state,
            "from Math import Vector3\n"
            "a = Vector3(1, 2, 3)\n"
            "b = Vector3(0.5, 0.25, 0.125)\n"
            "for i in xrange(n): c = (a + b) * 2.0 - a\n");
}

BENCHMARK(BM_WrappedMethodCall)->Arg(10000);
BENCHMARK(BM_PlainCFunctionCall)->Arg(10000);
BENCHMARK(BM_Vector3Arithmetic)->Arg(10000);

} // namespace
