#include "zuCore/command_line.h"

#include "zuCore/assert.h"
#include "zuCore/utf_conversion.h"

#include <cstdlib>

namespace ZU {
namespace Detail {
namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<std::u16string> splitCommandLineW(std::u16string_view s)
{
    std::vector<std::u16string> args;
    std::size_t i = 0;
    const std::size_t n = s.size();

    std::u16string program;
    if (i < n && s[i] == u'"') {
        for (++i; i < n && s[i] != u'"'; ++i)
            program += s[i];
        if (i < n)
            ++i;
    } else {
        for (; i < n && !isBlank(s[i]); ++i)
            program += s[i];
    }
    args.push_back(std::move(program));

    while (i < n && isBlank(s[i]))
        ++i;
    if (i == n)
        return args;

    std::u16string current;
    std::size_t backslashes = 0;
    int quotes = 0; // 1 inside a quoted group
    while (i < n) {
        const char16_t c = s[i];
        if (isBlank(c) && quotes == 0) {
            args.push_back(std::move(current));
            current.clear();
            backslashes = 0;
            while (i < n && isBlank(s[i]))
                ++i;
            if (i == n)
                return args;
        } else if (c == u'\\') {
            current += c;
            ++backslashes;
            ++i;
        } else if (c == u'"') {
            if (backslashes % 2 == 0) {
                current.resize(current.size() - backslashes / 2);
                ++quotes;
            } else {
                current.resize(current.size() - backslashes / 2 - 1);
                current += u'"';
            }
            backslashes = 0;
            for (++i; i < n && s[i] == u'"'; ++i) {
                if (++quotes == 3) {
                    current += u'"';
                    quotes = 0;
                }
            }
            if (quotes == 2)
                quotes = 0;
        } else {
            current += c;
            backslashes = 0;
            ++i;
        }
    }
    args.push_back(std::move(current));
    return args;
}

std::u16string joinCommandLineW(const std::vector<std::u16string>& args)
{
    std::u16string line;
    if (args.empty())
        return line;

    std::u16string program;
    for (char16_t c : args[0])
        if (c != u'"')
            program += c;
    const bool quoteProgram = program.empty() || program.find_first_of(u" \t") != std::u16string::npos;
    if (quoteProgram)
        line += u'"';
    line += program;
    if (quoteProgram)
        line += u'"';

    for (std::size_t a = 1; a < args.size(); ++a) {
        const std::u16string& arg = args[a];
        line += u' ';
        if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) {
            line += arg;
            continue;
        }
        line += u'"';
        std::size_t backslashes = 0;
        for (char16_t c : arg) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // Back-slashes count only before a quote: double them there.
            line.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
            line += c;
            backslashes = 0;
        }
        line.append(2 * backslashes, u'\\'); // they precede the closing quote
        line += u'"';
    }
    return line;
}

char** commandLineToUTF8ArgvW(const char16_t* commandLine, int* argc)
{
    *argc = 0;
    if (commandLine[0] == u'\0')
        return nullptr;

    const std::vector<std::u16string> args = splitCommandLineW(commandLine);
    ZU_ASSERT(!args.empty());

    // A UTF-16 unit never needs more than 3 bytes of UTF-8, so 4 per unit
    // and a terminator always leave room.
    std::size_t blockSize = sizeof(char*) * args.size();
    for (const std::u16string& arg : args)
        blockSize += 4 * arg.size() + 1;
    void* storageBase = std::calloc(1, blockSize);
    ZU_ASSERT(storageBase != nullptr);
    if (storageBase == nullptr)
        return nullptr;

    char** argv = static_cast<char**>(storageBase);
    char* write = reinterpret_cast<char*>(argv + args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        argv[i] = write;
        const std::size_t room = 4 * args[i].size() + 1;
        const bool converted = StringUtils::wtoutf8(args[i].data(), args[i].size(), write, room);
        ZU_ASSERT(converted);
        while (*write != '\0')
            ++write;
        ++write;
    }
    *argc = static_cast<int>(args.size());
    return argv;
}

} // namespace Detail

CommandLineArgs::~CommandLineArgs()
{
    release();
}

void CommandLineArgs::reset(std::u16string_view commandLine)
{
    release();
    const std::u16string terminated(commandLine.substr(0, commandLine.find(u'\0')));
    argv_ = Detail::commandLineToUTF8ArgvW(terminated.c_str(), &argc_);
}

void CommandLineArgs::release()
{
    std::free(argv_);
    argv_ = nullptr;
    argc_ = 0;
}

} // namespace ZU
