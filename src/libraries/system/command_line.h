#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace System {

// Splits a command line into arguments by the Windows rules: blanks and tabs
// separate outside quotes; 2n backslashes before a quote give n and the quote
// opens or closes quoting, 2n+1 give n and a literal quote; a doubled quote
// inside quotes is a literal quote; other backslashes are literal. The first
// argument (the program) runs to the next quote when it starts with one,
// else to the first blank.
std::vector<std::u16string> splitCommandLine(std::u16string_view line);

} // namespace System
