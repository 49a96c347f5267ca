#include "zuCore/arg_parser.h"

#include <cstdint>
#include <string>
#include <vector>

// Arguments separated by NUL bytes, parse flags from the first byte: any
// input parses without fault and error text stays within its buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    using namespace ZU::ArgParser;
    using Type = Context::ArgumentType;
    const std::uint32_t flags = data[0] & 31;
    std::vector<std::string> args{"seaclient"};
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());

    std::optional<std::string> res;
    std::optional<bool> safe;
    auto declare = [&](Context& context) {
        context.argument(Type::Positional, "replay").flags(Context::Required);
        context.argument(Type::Value, "res")
            .shortName("r")
            .alias("re")
            .flags(Context::OptionalValueForAlias)
            .bind(&res);
        context.argument(Type::Flag, "safe").alias("safe").bind(&safe);
        context.argument(Type::Value, "level").handler([](const std::string_view& v) { return v.size() < 3; });
        context.argument(Type::Remainder, "rest");
    };
    char text[128];
    ZU::StringBuilder errors(text, sizeof(text));
    parseInternal(static_cast<int>(argv.size()), argv.data(), declare, flags, errors);
    if (errors.length >= sizeof(text) || text[errors.length] != '\0')
        __builtin_trap();
    return 0;
}
