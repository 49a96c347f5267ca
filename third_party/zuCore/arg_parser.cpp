#include "zuCore/arg_parser.h"

#include "zuCore/assert.h"

#include <cstdio>

namespace ZU::ArgParser {

using ArgumentType = Context::ArgumentType;
using ArgumentDef = Context::ArgumentDef;

namespace {

bool isTrueText(std::string_view value)
{
    return !value.empty() && (value[0] == '1' || value[0] == 'T' || value[0] == 't');
}

int width(std::string_view text)
{
    return static_cast<int>(text.size());
}

Registrar* registrarHead = nullptr;

} // namespace

Context::Builder::Builder(Context* context, ArgumentType type, const char* name) : context_(context)
{
    def_.type = type;
    def_.name = name;
    def_.handler = [](const std::string_view&) { return true; };
}

Context::Builder::~Builder()
{
    if (context_ == nullptr || def_.type == ArgumentType::None)
        return;
    def_.external = context_->external;
    context_->addArgument(def_);
}

Context::Builder& Context::Builder::shortName(const char* shortName)
{
    def_.shortName = shortName;
    return *this;
}

Context::Builder& Context::Builder::alias(const char* alias)
{
    def_.alias = alias;
    return *this;
}

Context::Builder& Context::Builder::help(const char* help)
{
    def_.help = help;
    return *this;
}

Context::Builder& Context::Builder::flags(std::uint32_t flags)
{
    def_.flags = flags;
    return *this;
}

Context::Builder& Context::Builder::handler(Handler handler)
{
    def_.handler = std::move(handler);
    return *this;
}

Context::Builder& Context::Builder::bind(bool* target)
{
    return handler([target](const std::string_view& value) {
        *target = isTrueText(value);
        return true;
    });
}

Context::Builder& Context::Builder::bind(std::optional<bool>* target)
{
    return handler([target](const std::string_view& value) {
        *target = isTrueText(value);
        return true;
    });
}

Context::Builder& Context::Builder::bind(std::optional<std::string>* target)
{
    return handler([target](const std::string_view& value) {
        *target = std::string(value);
        return true;
    });
}

IterationContext::IterationContext(std::uint32_t flags, std::int32_t typeFilter, const Visitor& visitor)
    : flags_(flags), typeFilter_(typeFilter), visitor_(visitor)
{
}

void IterationContext::addArgument(ArgumentDef def)
{
    if (def.type == ArgumentType::Remainder && (flags_ & AcceptRemainder) == 0)
        return;
    if (typeFilter_ != 0 && static_cast<std::int32_t>(def.type) != typeFilter_)
        return;
    visitor_(std::move(def));
}

Registrar::Registrar(Function function) : function_(function)
{
    Registrar** link = &registrarHead;
    while (*link != nullptr)
        link = &(*link)->next_;
    *link = this;
}

Registrar::~Registrar()
{
    for (Registrar** link = &registrarHead; *link != nullptr; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

Registrar* Registrar::head()
{
    return registrarHead;
}

namespace Detail {

bool looksLikeSwitch(std::string_view arg)
{
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (arg.size() >= 2 && arg[0] == '-' && isLetter(arg[1]))
        return true;
    return arg.size() >= 3 && arg[0] == '-' && arg[1] == '-' && isLetter(arg[2]);
}

bool matchSwitch(std::string_view arg, const ArgumentDef& def, std::optional<std::string_view>* value, bool* byAlias)
{
    ZU_ASSERT(!arg.empty());
    if (byAlias != nullptr)
        *byAlias = false;
    const struct {
        const char* name;
        std::string_view dashes;
        bool isAlias;
    } patterns[] = {{def.name, "--", false}, {def.shortName, "-", false}, {def.alias, "-", true}};
    for (const auto& pattern : patterns) {
        if (pattern.name == nullptr || !arg.starts_with(pattern.dashes))
            continue;
        const std::string_view afterDashes = arg.substr(pattern.dashes.size());
        const std::string_view name(pattern.name);
        if (!afterDashes.starts_with(name))
            continue;
        const std::string_view rest = afterDashes.substr(name.size());
        if (!rest.empty() && rest[0] != '=')
            continue; // --safemode is not --safe
        if (value != nullptr)
            *value = rest.empty() ? std::nullopt : std::optional(rest.substr(1));
        if (byAlias != nullptr)
            *byAlias = pattern.isAlias;
        return true;
    }
    return false;
}

void visitArguments(std::uint32_t flags, const DeclarationFunction& declare, const Visitor& visitor)
{
    IterationContext context(flags, 0, visitor);
    declare(context);
    if ((flags & IncludeRegistered) != 0) {
        context.external = true;
        for (Registrar* registrar = registrarHead; registrar != nullptr; registrar = registrar->next())
            registrar->function()(context);
        context.external = false;
    }
}

} // namespace Detail

bool parseInternal(int argc, const char* const* argv, const DeclarationFunction& declare, std::uint32_t flags,
                   StringBuilder& errors)
{
    if (argc < 1)
        return false;
    const bool strict = (flags & Lenient) == 0;

    int positionalSlots = 0;
    int requiredPositionalSlots = 0;
    int remainderDeclarations = 0;
    int errorCount = 0;
    Detail::visitArguments(flags, declare, [&](ArgumentDef def) {
        switch (def.type) {
        case ArgumentType::Positional:
            ++positionalSlots;
            if ((def.flags & Context::Required) != 0)
                ++requiredPositionalSlots;
            break;
        case ArgumentType::Remainder:
            ++remainderDeclarations;
            break;
        case ArgumentType::Flag:
        case ArgumentType::Value: {
            if ((def.flags & Context::Required) == 0)
                break;
            bool present = false;
            for (int i = 1; i < argc && !present; ++i)
                present = argv[i][0] != '\0' && Detail::matchSwitch(argv[i], def, nullptr, nullptr);
            if (!present && strict) {
                errors.appendf("ERROR: missing required argument --%s.\n", def.name);
                ++errorCount;
            }
            break;
        }
        case ArgumentType::None:
            break;
        }
    });
    if (errorCount != 0)
        return false;

    auto visitRemainder = [&](std::string_view arg) {
        Detail::visitArguments(flags, declare, [&](ArgumentDef def) {
            if (def.type == ArgumentType::Remainder && !def.external)
                def.handler(arg);
        });
    };

    int positionalIndex = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* next = i < argc - 1 ? argv[i + 1] : nullptr;

        if (!Detail::looksLikeSwitch(arg)) {
            ++positionalIndex;
            if (positionalIndex <= positionalSlots) {
                int count = 0;
                Detail::visitArguments(flags, declare, [&](ArgumentDef def) {
                    if (def.type == ArgumentType::Positional && !def.external && ++count == positionalIndex)
                        def.handler(arg);
                });
            } else if (remainderDeclarations > 0) {
                visitRemainder(arg);
            } else if (strict) {
                errors.appendf("ERROR: unexpected argument %.*s\n", width(arg), arg.data());
                return false;
            }
            continue;
        }

        int matchCount = 0;
        int argumentErrors = 0;
        bool nextConsumed = false;
        Detail::visitArguments(flags, declare, [&](ArgumentDef def) {
            std::optional<std::string_view> value;
            bool byAlias = false;
            if (!Detail::matchSwitch(arg, def, &value, &byAlias))
                return;
            ++matchCount;
            bool valueIsNext = false;
            if (def.type == ArgumentType::Value && !value) {
                if (next != nullptr && !Detail::looksLikeSwitch(next)) {
                    value = next;
                    valueIsNext = true;
                    nextConsumed = true;
                } else if ((def.flags & Context::OptionalValue) != 0 ||
                           (byAlias && (def.flags & Context::OptionalValueForAlias) != 0)) {
                    value = "";
                } else {
                    if (strict) {
                        errors.appendf("ERROR: missing value after argument %.*s.\n", width(arg), arg.data());
                        ++argumentErrors;
                    }
                    return;
                }
            } else if (def.type == ArgumentType::Flag) {
                if (value && strict) {
                    errors.appendf("ERROR: unexpected value after argument %.*s.\n", width(arg), arg.data());
                    ++argumentErrors;
                    return;
                }
                if (!value)
                    value = "1";
            }
            if (def.external || !value)
                return;
            if (!def.handler(*value) && strict) {
                errors.appendf("ERROR: invalid value %.*s", width(arg), arg.data());
                if (valueIsNext)
                    errors.appendf(" %.*s", width(*value), value->data());
                errors.appendf("\n");
                ++argumentErrors;
            }
        });
        if (argumentErrors != 0)
            return false;
        if (matchCount == 0) {
            if ((flags & IgnoreUnmatchedSwitches) != 0) {
                if ((flags & PassUnmatchedSwitches) != 0 && remainderDeclarations > 0)
                    visitRemainder(arg);
            } else if (strict) {
                errors.appendf("ERROR: unexpected argument %.*s.\n", width(arg), arg.data());
                return false;
            }
        }
        if (nextConsumed)
            ++i;
    }

    if (positionalIndex >= requiredPositionalSlots)
        return true;
    errors.appendf("ERROR: missing required positional arguments.\n");
    return false;
}

bool parseArgs(int argc, const char* const* argv, DeclarationFunction declare, StringBuilder* errors)
{
    if (argc == 0)
        return true;
    ZU_ASSERT(argv != nullptr);
    if (argv == nullptr)
        return false;

    char localText[16384] = {};
    StringBuilder local(localText, sizeof(localText));
    const bool parsed =
        parseInternal(argc, argv, declare, Lenient | AcceptRemainder | IncludeRegistered, errors ? *errors : local);
    if (errors == nullptr && local.length > 0)
        std::fputs(localText, stdout);
    return parsed;
}

} // namespace ZU::ArgParser
