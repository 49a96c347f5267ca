// A stand-in game center executable for the discovery tests: it carries a
// file version like the real one and records where and how it was started
// ("started" in its current folder: the folder, then one argument a line).
#include <unistd.h>

#include <fstream>
#include <string>

#include "winversion/version_note.h"

WINVERSION_DEFINE_NOTE(24, 0, 1, 432);

int main(int argc, char** argv)
{
    char folder[4096];
    std::ofstream record("started");
    record << (::getcwd(folder, sizeof folder) ? folder : "") << '\n';
    for (int i = 1; i < argc; ++i) {
        record << argv[i] << '\n';
    }
    return 0;
}
