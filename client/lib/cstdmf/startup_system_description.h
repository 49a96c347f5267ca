#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace OVUtil {

inline constexpr size_t systemDescriptionSize = 10240;

// What crash reports say about the machine and how the program was started,
// in UTF-8 lines that end with "\n": the machine id, the command line
// (credentials left out), the processors and the display devices. Filled once before the program's entry point; read
// only, and safe to read in a signal handler.
std::string_view startupSystemDescription();

// The description as wide text with "\r\n" line ends, into a buffer of
// systemDescriptionSize characters. A final piece without line break is left
// out. A text that does not fit is refused with the converter's message and
// the buffer keeps its content.
void getSystemDescriptionW(char16_t* buffer);
void getSystemDescriptionW(std::string_view description, char16_t* buffer);

struct ProcessorFacts {
    unsigned count = 0;
    unsigned type = 0;     // 8664 for x86-64, as Windows names it
    unsigned level = 0;    // the processor family
    unsigned revision = 0; // model in the high byte, stepping in the low byte
};

ProcessorFacts hostProcessorFacts();

// A display device as the window system reports it.
struct DisplayDevice {
    std::string name;
    std::string description;
    std::string id;
};

// The display devices of the whole system; the headless window system has
// none yet.
std::vector<DisplayDevice> hostDisplayDevices();

// The machine id that the maker's error-reporting tool keeps in the value
// "hardware_id" of HKEY_CURRENT_USER\SOFTWARE\<key> (a build setting; empty
// means none); empty when absent. Read as at most 128 bytes of wide text.
std::string machineId(std::u16string_view key);

// The description's text: "HWID = {<id>}" when there is an id, the command
// line, the processors and one line per display device.
std::string describeStartupSystem(const std::string& machineId, const std::vector<std::string>& args,
                                  const ProcessorFacts& processor, const std::vector<DisplayDevice>& displays);

} // namespace OVUtil
