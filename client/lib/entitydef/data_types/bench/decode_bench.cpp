// Decoding an ARRAY of 1,000 FIXED_DICT {INT32, FLOAT32, STRING} into
// script values, against marshal.loads of the same list of dictionaries in
// the same run. The marshal benchmark runs second and reports the ratio
// (our decodes per second over marshal's) as its counter "ratio".

#include <Python.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cstdmf/memory_ostream.h"
#include "entitydef/data_type.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "pyscript/script.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

constexpr const char* kValue = "[{'id': i, 'speed': i * 0.5, 'name': 'ship%d' % i} for i in range(1000)]";

struct Fixture {
    OV::DataTypePtr type;
    std::string bytes;
    ScriptObject marshalLoads;
    ScriptObject marshalled;
};

Fixture& fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        char pattern[] = "/tmp/ov_bench_XXXXXX";
        const std::filesystem::path root = ::mkdtemp(pattern);
        std::ofstream(root / "ov_site.py") << "";
        if (!Script::init({root.string()}, "bench")) {
            std::abort();
        }
        std::filesystem::remove_all(root);
        const std::string xml =
            "<Type> ARRAY <of> FIXED_DICT <Properties><id><Type> INT32 </Type></id>"
            "<speed><Type> FLOAT32 </Type></speed><name><Type> STRING </Type></name>"
            "</Properties></of></Type>";
        f->type =
            OV::DataType::buildDataType(XMLSection::createFromBinary("Type", new BinaryBlock(xml.data(), xml.size())));
        ScriptObject value = ScriptObject::steal(Script::runString(kValue));
        OV::ScriptDataSource source(value);
        MemoryOStream stream;
        if (!f->type || !f->type->addToStream(source, stream, false)) {
            std::abort();
        }
        f->bytes.assign(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
        ScriptObject marshal = ScriptObject::steal(PyImport_ImportModule("marshal"));
        f->marshalLoads = ScriptObject::steal(PyObject_GetAttrString(marshal.get(), "loads"));
        f->marshalled = ScriptObject::steal(
            PyObject_CallMethod(marshal.get(), const_cast<char*>("dumps"), const_cast<char*>("O"), value.get()));
        return f;
    }();
    return *made;
}

// Decodes per second of the data type, measured by the first benchmark.
double dataTypeRate = 0;

double perSecond(std::chrono::steady_clock::time_point start, int64_t iterations)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() > 0 ? double(iterations) / elapsed.count() : 0;
}

void BM_DecodeArrayOfFixedDicts(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MemoryOStream stream(int32_t(f.bytes.size()));
        stream.addBlob(f.bytes.data(), int32_t(f.bytes.size()));
        OV::ScriptDataSink sink;
        if (!f.type->createFromStream(stream, sink, false)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(sink.result().get());
    }
    dataTypeRate = perSecond(start, int64_t(state.iterations()));
    state.counters["decodes/s"] = dataTypeRate;
}
BENCHMARK(BM_DecodeArrayOfFixedDicts)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_MarshalLoadsSameList(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ScriptObject value =
            ScriptObject::steal(PyObject_CallFunctionObjArgs(f.marshalLoads.get(), f.marshalled.get(), nullptr));
        benchmark::DoNotOptimize(value.get());
    }
    const double marshalRate = perSecond(start, int64_t(state.iterations()));
    state.counters["loads/s"] = marshalRate;
    state.counters["ratio"] = marshalRate > 0 ? dataTypeRate / marshalRate : 0;
}
BENCHMARK(BM_MarshalLoadsSameList)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
