#include "cstdmf/credential_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace OVUtil {
namespace {

constexpr std::string_view redacted = "***";

constexpr std::array<std::string_view, 9> credentialWords = {
    "token", "pass", "secret", "auth", "ticket", "session", "cookie", "credential", "key",
};

bool isSwitch(std::string_view arg)
{
    return arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
}

bool namesCredentials(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(credentialWords.begin(), credentialWords.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

} // namespace

std::vector<std::string> withoutCredentials(std::vector<std::string> args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string& arg = args[i];
        if (!isSwitch(arg))
            continue;
        const size_t separator = arg.find_first_of("=:");
        const std::string_view name = std::string_view(arg).substr(0, separator);
        if (!namesCredentials(name))
            continue;
        if (separator != std::string::npos) {
            arg.replace(separator + 1, std::string::npos, redacted);
        } else if (i + 1 < args.size() && !isSwitch(args[i + 1])) {
            args[++i] = redacted;
        }
    }
    return args;
}

} // namespace OVUtil
