#include "zuCore/arg_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZU::ArgParser;
using Type = Context::ArgumentType;

// The switches of the client's table that exercise the matching rules, plus
// a remainder that collects what nothing else takes.
struct Options {
    std::optional<std::string> res;
    std::optional<bool> safe;
    std::optional<bool> safemode;
    std::vector<std::string> rest;
    int declarationRuns = 0;

    void declare(Context& context)
    {
        ++declarationRuns;
        context.argument(Type::Value, "res").shortName("r").help("Resource paths.").bind(&res);
        context.argument(Type::Flag, "safe").alias("safe").bind(&safe);
        context.argument(Type::Flag, "safemode").bind(&safemode);
        context.argument(Type::Remainder, "rest").handler([this](const std::string_view& value) {
            rest.emplace_back(value);
            return true;
        });
    }
};

constexpr std::uint32_t Strict = AcceptRemainder;
constexpr std::uint32_t AsProgram = Lenient | AcceptRemainder | IncludeRegistered;

struct Outcome {
    bool parsed;
    std::string errors;
};

Outcome parse(Options& options, std::vector<const char*> args, std::uint32_t flags)
{
    args.insert(args.begin(), "seaclient");
    char text[1024];
    ZU::StringBuilder errors(text, sizeof(text));
    const bool parsed = parseInternal(
        static_cast<int>(args.size()), args.data(), [&](Context& context) { options.declare(context); }, flags, errors);
    return {parsed, text};
}

TEST(ArgParser, SwitchesAndValues)
{
    using Strings = std::vector<std::string>;
    const struct {
        std::vector<const char*> args;
        std::uint32_t flags;
        Outcome outcome;
        std::optional<std::string> res;
        std::optional<bool> safe;
        std::optional<bool> safemode;
        Strings rest;
    } cases[] = {
        {{"--res=a;b"}, Strict, {true, ""}, "a;b", {}, {}, {}},
        {{"--res", "x"}, Strict, {true, ""}, "x", {}, {}, {}},
        {{"--res", "-5"}, Strict, {true, ""}, "-5", {}, {}, {}},
        {{"--res", ""}, Strict, {true, ""}, "", {}, {}, {}},
        {{"--res="}, Strict, {true, ""}, "", {}, {}, {}},
        {{"-r=path"}, Strict, {true, ""}, "path", {}, {}, {}},
        {{"--res", "-x"}, AsProgram, {true, ""}, {}, {}, {}, {}},
        {{"--res", "-x"}, Strict, {false, "ERROR: missing value after argument --res.\n"}, {}, {}, {}, {}},
        {{"--res"}, Strict, {false, "ERROR: missing value after argument --res.\n"}, {}, {}, {}, {}},
        {{"--safemode"}, Strict, {true, ""}, {}, {}, true, {}},
        {{"--safe"}, Strict, {true, ""}, {}, true, {}, {}},
        {{"-safe"}, Strict, {true, ""}, {}, true, {}, {}},
        {{"--safe="}, AsProgram, {true, ""}, {}, false, {}, {}},
        {{"--safe=1"}, AsProgram, {true, ""}, {}, true, {}, {}},
        {{"--safe="}, Strict, {false, "ERROR: unexpected value after argument --safe=.\n"}, {}, {}, {}, {}},
        {{"--SAFE"}, AsProgram, {true, ""}, {}, {}, {}, {}},
        {{"--SAFE"}, Strict, {false, "ERROR: unexpected argument --SAFE.\n"}, {}, {}, {}, {}},
        {{"-rpath"}, Strict, {false, "ERROR: unexpected argument -rpath.\n"}, {}, {}, {}, {}},
        {{"-", "--", "-5", "", "file.vemoreplay"},
         Strict,
         {true, ""},
         {},
         {},
         {},
         {"-", "--", "-5", "", "file.vemoreplay"}},
        {{"a", "--res", "x", "b", "--safe"}, Strict, {true, ""}, "x", true, {}, {"a", "b"}},
        {{"--res=1", "--res=2"}, Strict, {true, ""}, "2", {}, {}, {}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string("[") + arg + "]";
        SCOPED_TRACE(line + (c.flags & Lenient ? " lenient" : " strict"));
        Options options;
        const Outcome outcome = parse(options, c.args, c.flags);
        EXPECT_EQ(outcome.parsed, c.outcome.parsed);
        EXPECT_EQ(outcome.errors, c.outcome.errors);
        EXPECT_EQ(options.res, c.res);
        EXPECT_EQ(options.safe, c.safe);
        EXPECT_EQ(options.safemode, c.safemode);
        EXPECT_EQ(options.rest, c.rest);
    }
}

TEST(ArgParser, DeclarationFunctionRunsOncePerPassAndArgument)
{
    Options options;
    parse(options, {"--res", "x", "a", "--nothing"}, AsProgram);
    EXPECT_EQ(options.declarationRuns, 4) << "counting pass, --res (x consumed), a, --nothing";

    Options passed;
    parse(passed, {"--nothing"}, AcceptRemainder | IgnoreUnmatchedSwitches | PassUnmatchedSwitches);
    EXPECT_EQ(passed.declarationRuns, 3) << "an unmatched switch passed on is visited twice";
    EXPECT_EQ(passed.rest, std::vector<std::string>{"--nothing"});

    Options ignored;
    EXPECT_TRUE(parse(ignored, {"--nothing"}, AcceptRemainder | IgnoreUnmatchedSwitches).parsed);
    EXPECT_TRUE(ignored.rest.empty());
}

TEST(ArgParser, PositionalsRequiredArgumentsAndInvalidValues)
{
    std::string replay;
    std::optional<std::string> apptype;
    bool flag = false;
    auto declare = [&](Context& context) {
        context.argument(Type::Positional, "replay").flags(Context::Required).handler([&](const std::string_view& v) {
            replay = v;
            return true;
        });
        context.argument(Type::Value, "apptype").bind(&apptype).flags(Context::OptionalValueForAlias).alias("at");
        context.argument(Type::Value, "level").handler([](const std::string_view& v) { return v == "ok"; });
        context.argument(Type::Flag, "must").flags(Context::Required).bind(&flag);
    };
    auto run = [&](std::vector<const char*> args, std::uint32_t flags) {
        replay.clear();
        apptype.reset();
        args.insert(args.begin(), "seaclient");
        char text[512];
        ZU::StringBuilder errors(text, sizeof(text));
        const bool parsed = parseInternal(static_cast<int>(args.size()), args.data(), declare, flags, errors);
        return Outcome{parsed, text};
    };

    const struct {
        std::vector<const char*> args;
        std::uint32_t flags;
        bool parsed;
        const char* errors;
    } cases[] = {
        {{"--must", "r.vemoreplay"}, 0, true, ""},
        {{"r.vemoreplay"}, 0, false, "ERROR: missing required argument --must.\n"},
        {{"r.vemoreplay"}, Lenient, true, ""},
        {{"--must"}, 0, false, "ERROR: missing required positional arguments.\n"},
        {{"--must"}, Lenient, false, "ERROR: missing required positional arguments.\n"},
        {{"--must", "a", "b"}, 0, false, "ERROR: unexpected argument b\n"},
        {{"--must", "a", "b"}, Lenient, true, ""},
        {{"--must", "a", "--level", "bad"}, 0, false, "ERROR: invalid value --level bad\n"},
        {{"--must", "a", "--level=bad"}, 0, false, "ERROR: invalid value --level=bad\n"},
        {{"--must", "a", "--level", "bad"}, Lenient, true, ""},
        {{"--must", "a", "--level", "ok"}, 0, true, ""},
        {{"--must", "a", "-at"}, 0, true, ""},
        {{"--must", "a", "--apptype"}, 0, false, "ERROR: missing value after argument --apptype.\n"},
        {{"--must=1", "a"}, 0, false, "ERROR: unexpected value after argument --must=1.\n"},
        {{"--replay=r2", "--must"}, 0, false, "ERROR: missing required positional arguments.\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string("[") + arg + "]";
        SCOPED_TRACE(line);
        const Outcome outcome = run(c.args, c.flags);
        EXPECT_EQ(outcome.parsed, c.parsed);
        EXPECT_EQ(outcome.errors, c.errors);
    }

    run({"--must", "r.vemoreplay", "-at"}, 0);
    EXPECT_EQ(replay, "r.vemoreplay");
    EXPECT_EQ(apptype, "") << "a value optional for the alias";
    run({"--replay=named", "--must"}, Lenient);
    EXPECT_EQ(replay, "named") << "a positional matched by name takes its '=' value";
}

TEST(ArgParser, RegisteredDeclarationsAreRecognisedButNotHandled)
{
    static bool extraHandled = false;
    ZU::ArgParser::Registrar registrar([](Context& context) {
        context.argument(Type::Flag, "extra").handler([](const std::string_view&) {
            extraHandled = true;
            return true;
        });
    });
    ASSERT_EQ(Registrar::head(), &registrar);
    Options options;
    EXPECT_TRUE(parse(options, {"--extra"}, Strict | IncludeRegistered).parsed);
    EXPECT_FALSE(extraHandled);
    EXPECT_FALSE(parse(options, {"--extra"}, Strict).parsed) << "without IncludeRegistered nothing knows it";
}

TEST(ParseArgs, LenientEntryPrintsErrorsWhenGivenNoBuilder)
{
    int runs = 0;
    auto declare = [&](Context& context) {
        ++runs;
        context.argument(Type::Positional, "replay").flags(Context::Required);
    };
    EXPECT_TRUE(parseArgs(0, nullptr, declare, nullptr));
    EXPECT_EQ(runs, 0) << "argc 0 declares nothing";
    const char* program[] = {"seaclient"};
    EXPECT_FALSE(parseArgs(-1, program, declare, nullptr));

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(parseArgs(1, program, declare, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR: missing required positional arguments.\n");

    const char* args[] = {"seaclient", "--unknown", "r.vemoreplay", "surplus"};
    char text[64];
    ZU::StringBuilder errors(text, sizeof(text));
    EXPECT_TRUE(parseArgs(4, args, declare, &errors));
    EXPECT_STREQ(text, "");
}

TEST(LooksLikeSwitch, LettersAfterOneOrTwoDashes)
{
    for (const char* arg : {"-x", "--x", "-safe", "--res", "-r=path"})
        EXPECT_TRUE(Detail::looksLikeSwitch(arg)) << arg;
    for (const char* arg : {"", "-", "--", "-5", "--5", "---x", "x", "-=", "-\xC3\xA9"})
        EXPECT_FALSE(Detail::looksLikeSwitch(arg)) << arg;
}

} // namespace
