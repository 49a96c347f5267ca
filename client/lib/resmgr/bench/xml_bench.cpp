// XML parse and write throughput on a generated 5 MB document, against
// tinyxml2 and pugixml (default parse) on the same text in the same run; the
// ratios are printed last. The parse is also timed at 1 and 100 MB, where
// the speed should stay that of 5 MB.

#include <benchmark/benchmark.h>
#include <tinyxml2.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <string>

#include "resmgr/xml_section.h"

namespace {

constexpr int kDocumentMegabytes = 5;

// Something like an entity definition file: nested sections, values,
// attributes, now and then a character reference, and every so often a
// numeric reference past one byte, which the reader keeps as written.
const std::string& document(int megabytes = kDocumentMegabytes)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[megabytes];
    if (text.empty()) {
        std::string xml = "<root>\n";
        for (int entity = 0; xml.size() < size_t(megabytes) * 1024 * 1024; ++entity) {
            xml += "\t<entity id=\"" + std::to_string(entity) + "\" kind='ship'>\n";
            xml += "\t\t<name>\tVessel &amp; crew " + std::to_string(entity) + (entity % 3 != 0 ? " &#8364;" : "") +
                   "\t</name>\n";
            xml += "\t\t<position>\t" + std::to_string(entity % 97) + ".5000 0.0000 -12.2500\t</position>\n";
            xml += "\t\t<properties>\n";
            for (int p = 0; p < 6; ++p) {
                xml += "\t\t\t<property>\n\t\t\t\t<name>\tprop" + std::to_string(p) + "\t</name>\n";
                xml += "\t\t\t\t<value>\t" + std::to_string(entity * 7 + p) + "\t</value>\n\t\t\t</property>\n";
            }
            xml += "\t\t</properties>\n\t\t<!-- generated -->\n\t</entity>\n";
        }
        text = xml + "</root>\n";
    }
    return text;
}

void BM_ParseXMLSection(benchmark::State& state)
{
    const std::string& text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XMLSectionPtr root = XMLSection::createFromBinary("", BinaryPtr(new BinaryBlock(text.data(), text.size())));
        if (!root)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseXMLSection)->Arg(kDocumentMegabytes)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ParseTinyXML2(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTinyXML2)->Unit(benchmark::kMillisecond);

void BM_ParsePugiXML(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePugiXML)->Unit(benchmark::kMillisecond);

void BM_WriteXMLSection(benchmark::State& state)
{
    XMLSectionPtr root =
        XMLSection::createFromBinary("", BinaryPtr(new BinaryBlock(document().data(), document().size())));
    size_t bytes = 0;
    for (auto _ : state) {
        BinaryPtr written = root->asBinary();
        bytes += written->length();
        benchmark::DoNotOptimize(written.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteXMLSection)->Unit(benchmark::kMillisecond);

void BM_WriteTinyXML2(benchmark::State& state)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(document().data(), document().size());
    size_t bytes = 0;
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        bytes += static_cast<size_t>(printer.CStrSize());
        benchmark::DoNotOptimize(printer.CStr());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteTinyXML2)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char* theirs, const char* ours) {
        const auto t = reporter.seconds.find(theirs);
        const auto o = reporter.seconds.find(ours);
        return t != reporter.seconds.end() && o != reporter.seconds.end() && o->second > 0 ? t->second / o->second
                                                                                           : 0.0;
    };
    std::printf("document: %zu bytes\n", document().size());
    const std::string ours = "BM_ParseXMLSection/" + std::to_string(kDocumentMegabytes);
    std::printf("parse: XMLSection is %.2fx the speed of tinyxml2\n", ratio("BM_ParseTinyXML2", ours.c_str()));
    std::printf("parse: XMLSection is %.2fx the speed of pugixml\n", ratio("BM_ParsePugiXML", ours.c_str()));
    std::printf("write: XMLSection is %.2fx the speed of tinyxml2\n", ratio("BM_WriteTinyXML2", "BM_WriteXMLSection"));
    return 0;
}
