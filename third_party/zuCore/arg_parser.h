#pragma once

#include "zuCore/string_builder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Parses UTF-8 arguments against declarations that the caller makes in a
// function of its own. The parser keeps no table: it runs the declaration
// function for every pass and every argument, and each declaration reaches
// it through Context::addArgument when its Builder goes out of scope. So the
// function must make the same declarations on every run, and the handlers
// run only while arguments are visited.
//
// Switches are written --name, -shortName or -alias, each with "=value"
// where they take one; a Value switch may also take the next argument when
// that is not switch-like. Values handed to handlers view the caller's
// argument strings.
namespace ZU::ArgParser {

class Context {
public:
    enum class ArgumentType : std::int32_t {
        None = 0,       // declares nothing
        Positional = 1, // the n-th positional argument, in declaration order
        Flag = 2,       // a switch without a value; its handler receives "1"
        Value = 3,      // a switch with a value
        Remainder = 4,  // positional arguments no Positional takes (and, on request, unmatched switches)
    };

    static constexpr std::uint32_t Required = 1;
    static constexpr std::uint32_t OptionalValue = 2;         // a Value switch may come without its value
    static constexpr std::uint32_t OptionalValueForAlias = 4; // ... when written with its alias

    // Receives the value; false means the value is invalid.
    using Handler = std::function<bool(const std::string_view&)>;

    struct ArgumentDef {
        ArgumentType type = ArgumentType::None;
        const char* name = nullptr;      // matched as --name; for Positional and Remainder a display name
        const char* shortName = nullptr; // matched as -shortName
        const char* alias = nullptr;     // matched as -alias
        const char* help = nullptr;      // one line, kept with the declaration, never printed
        std::uint32_t flags = 0;
        Handler handler;
        bool external = false; // made by a registrar: recognised and counted, never handled
    };

    // Makes one declaration and submits it to the context when destroyed;
    // a temporary builder therefore declares at the end of its statement.
    class Builder {
    public:
        Builder(Context* context, ArgumentType type, const char* name);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        Builder& shortName(const char* shortName);
        Builder& alias(const char* alias);
        Builder& help(const char* help);
        Builder& flags(std::uint32_t flags);
        Builder& handler(Handler handler);

        // Store the value: a bool is true when the value starts with '1',
        // 'T' or 't'; a string is copied.
        Builder& bind(bool* target);
        Builder& bind(std::optional<bool>* target);
        Builder& bind(std::optional<std::string>* target);

    private:
        Context* context_;
        ArgumentDef def_;
    };

    virtual ~Context() = default;
    virtual void addArgument(ArgumentDef def) = 0;

    Builder argument(ArgumentType type, const char* name) { return Builder(this, type, name); }

    bool external = false; // true while registrars declare
};

using DeclarationFunction = std::function<void(Context&)>;
using Visitor = std::function<void(Context::ArgumentDef)>;

// How a parse treats what it meets; bits of a std::uint32_t.
enum ParseFlags : std::uint32_t {
    Lenient = 1,                 // no error lines but "missing required positional arguments"
    AcceptRemainder = 2,         // Remainder declarations take part
    IncludeRegistered = 4,       // registrars declare too, as external
    IgnoreUnmatchedSwitches = 8, // a switch nothing matches is no error
    PassUnmatchedSwitches = 16,  // ... and, with 8, goes to the Remainder handlers
};

// Hands the declarations one pass makes to a visitor.
class IterationContext : public Context {
public:
    IterationContext(std::uint32_t flags, std::int32_t typeFilter, const Visitor& visitor);
    void addArgument(ArgumentDef def) override;

private:
    std::uint32_t flags_;
    std::int32_t typeFilter_; // 0: every type
    const Visitor& visitor_;
};

// A further declaration function that parses with IncludeRegistered run,
// after the caller's own, in the order the registrars were made.
class Registrar {
public:
    using Function = void (*)(Context&);
    explicit Registrar(Function function);
    ~Registrar();
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    static Registrar* head();
    Function function() const { return function_; }
    Registrar* next() const { return next_; }

private:
    Function function_;
    Registrar* next_ = nullptr;
};

// The program's entry: a lenient parse that accepts Remainder declarations
// and includes the registrars. Error lines go to `errors`, or to standard
// output after the parse when it is null. argc 0 is a success that runs
// nothing.
bool parseArgs(int argc, const char* const* argv, DeclarationFunction declare, StringBuilder* errors);

// The parser proper, for any ParseFlags.
bool parseInternal(int argc, const char* const* argv, const DeclarationFunction& declare, std::uint32_t flags,
                   StringBuilder& errors);

namespace Detail {

// Whether `arg` names the declaration as --name, -shortName or -alias, each
// alone or followed by "=value". The value (when written) goes to `value`,
// and `byAlias` tells a match through the alias; both may be null.
bool matchSwitch(std::string_view arg, const Context::ArgumentDef& def, std::optional<std::string_view>* value,
                 bool* byAlias);

// -x, --x and longer, x being an ASCII letter; "-", "--", "-5" and "" are
// positional.
bool looksLikeSwitch(std::string_view arg);

// Runs one pass of the declarations.
void visitArguments(std::uint32_t flags, const DeclarationFunction& declare, const Visitor& visitor);

} // namespace Detail

} // namespace ZU::ArgParser
