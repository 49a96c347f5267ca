// Logging cost through the "APP" logger into a log file, against a plain
// library logger writing a comparable line to a file, in the same run. Both
// flush after every record, as the program's logger does.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "cstdmf/file_sinks.h"
#include "cstdmf/log.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/python_file_logger.h"

namespace {

constexpr int recordsPerRound = 1000;

void appLoggerAgainstPlainLibraryLogger(benchmark::State& state)
{
    char pattern[] = "/tmp/ov_log_bench_XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);

    // The start-up cache would hold the records instead of the file.
    PythonFileLogger::resetCache();
    Logging::registerCategories();
    auto appFile = std::make_shared<Logging::FileSink>((dir / "app.log").string(), true);
    Logging::appLogger().addSink(appFile, Logging::Level::Trace, PythonFileLogger::filePattern);

    spdlog::logger plain("plain",
                         std::make_shared<spdlog::sinks::basic_file_sink_mt>((dir / "plain.log").string(), true));
    plain.set_formatter(std::make_unique<spdlog::pattern_formatter>("%^%Y-%m-%d %H:%M:%S.%e: %l: [%n] %v%$",
                                                                    spdlog::pattern_time_type::local, ""));
    plain.flush_on(spdlog::level::trace);

    using Clock = std::chrono::steady_clock;
    Clock::duration appTime{};
    Clock::duration plainTime{};
    const std::string name = "destroyer";
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < recordsPerRound; ++i) {
            OV_LOG(Logging::Level::Notice, "Entity", "entity {} of type {} entered the world\n", i, name);
        }
        const auto middle = Clock::now();
        for (int i = 0; i < recordsPerRound; ++i) {
            plain.info("entity {} of type {} entered the world\n", i, name);
        }
        appTime += middle - start;
        plainTime += Clock::now() - middle;
    }
    Logging::appLogger().removeSink(appFile);

    const double records = static_cast<double>(state.iterations()) * recordsPerRound;
    const double appRate = records / std::chrono::duration<double>(appTime).count();
    const double plainRate = records / std::chrono::duration<double>(plainTime).count();
    state.counters["app_records_per_s"] = appRate;
    state.counters["plain_records_per_s"] = plainRate;
    state.counters["app_to_plain_ratio"] = appRate / plainRate;
    std::filesystem::remove_all(dir);
}

BENCHMARK(appLoggerAgainstPlainLibraryLogger)->Unit(benchmark::kMillisecond);

} // namespace
