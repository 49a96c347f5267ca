// What a space pays for its visual scripts: loading a graph file of many
// nodes and connections, and a tick that runs the execution limit.

#include <benchmark/benchmark.h>

#include <string>

#include "resmgr/xml_section.h"
#include "visual_scripts_system/nodes/nodes_registrator.h"
#include "visual_scripts_system/system.h"
#include "visual_scripts_system/visual_scripts_rw.h"

namespace {

// GameStart, then a chain of IntIncrement nodes passing their value on.
std::string chainFile(int length)
{
    std::string text = "<root><nodes><GameStart><id>0</id></GameStart>";
    for (int i = 1; i <= length; ++i) {
        text += "<IntIncrement><id>" + std::to_string(i) + "</id></IntIncrement>";
    }
    text += "</nodes><connections>";
    for (int i = 1; i <= length; ++i) {
        const std::string from = std::to_string(i - 1);
        const std::string to = std::to_string(i);
        text += "<c><outId>" + from + "</outId><outSlotIndex>0</outSlotIndex><inId>" + to +
                "</inId><inSlotIndex>0</inSlotIndex></c>";
        if (i > 1) {
            text += "<c><outId>" + from + "</outId><outSlotIndex>1</outSlotIndex><inId>" + to +
                    "</inId><inSlotIndex>1</inSlotIndex></c>";
        }
    }
    return text + "</connections></root>";
}

DataSectionPtr parse(const std::string& text)
{
    return DataSectionPtr(XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(text.data(), text.size()))));
}

void BM_LoadChain(benchmark::State& state)
{
    vs::init();
    const DataSectionPtr root = parse(chainFile(int(state.range(0))));
    for (auto _ : state) {
        vs::Graph graph = vs::VisualScriptsRW::load(root);
        benchmark::DoNotOptimize(graph.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadChain)->Arg(100)->Arg(1000);

void BM_TickChain(benchmark::State& state)
{
    vs::init();
    vs::System system;
    system.setGraph(vs::VisualScriptsRW::load(parse(chainFile(299))));
    for (auto _ : state) {
        system.invoke("GameStart", {{"out", vs::Variant(vs::FlowType{})}});
        system.tick(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_TickChain);

} // namespace
