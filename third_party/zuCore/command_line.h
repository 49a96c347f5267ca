#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ZU {

namespace Detail {

// Splits a wide command line by the Windows rules: blanks (space, tab)
// separate arguments; quotes group; 2n back-slashes before a quote give n
// back-slashes and the quote opens or closes a group, 2n+1 give n and a
// literal quote; other back-slashes are literal; a third quote in a row
// gives a literal quote. Argument 0, the program path, ends at the next
// quote when it starts with one and at the first blank otherwise.
std::vector<std::u16string> splitCommandLineW(std::u16string_view commandLine);

// The wide command line that splitCommandLineW splits back into `args`.
// The program path (argument 0) cannot carry a quote by those rules; any
// quote in it is left out.
std::u16string joinCommandLineW(const std::vector<std::u16string>& args);

// Splits a NUL-terminated wide command line into one block: `*argc` pointers
// followed by the arguments as NUL-terminated UTF-8 texts. An empty command
// line gives null and a count of 0. Release the block with std::free.
char** commandLineToUTF8ArgvW(const char16_t* commandLine, int* argc);

} // namespace Detail

// The process command line split into UTF-8 arguments, owned as one block.
class CommandLineArgs {
public:
    CommandLineArgs() = default;
    CommandLineArgs(const CommandLineArgs&) = delete;
    CommandLineArgs& operator=(const CommandLineArgs&) = delete;
    ~CommandLineArgs();

    // Replaces the held arguments with those of `commandLine` (up to its
    // first NUL, if any).
    void reset(std::u16string_view commandLine);
    void release();

    int argc() const { return argc_; }
    char** argv() const { return argv_; } // null when argc() is 0

private:
    char** argv_ = nullptr;
    int argc_ = 0;
};

} // namespace ZU
