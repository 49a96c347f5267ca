#include "cstdmf/startup_system_description.h"

#include "cstdmf/credential_redaction.h"
#include "cstdmf/process_command_line.h"
#include "cstdmf/processor_count.h"
#include "cstdmf/string_conversion.h"
#include "winreg/registry.h"
#include "zuCore/command_line.h"

#include <fmt/format.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstring>

namespace OVUtil {
namespace {

// The key of the maker's error-reporting tool under HKEY_CURRENT_USER\SOFTWARE,
// set per deployment.
#ifndef SEACLIENT_MACHINE_ID_KEY
#define SEACLIENT_MACHINE_ID_KEY u""
#endif
constexpr std::u16string_view machineIdKey = SEACLIENT_MACHINE_ID_KEY;

// PROCESSOR_ARCHITECTURE_AMD64 and _INTEL, the codes the line shows.
constexpr unsigned architectureAmd64 = 9;
constexpr unsigned architectureIntel = 0;

char description[systemDescriptionSize];
size_t descriptionLength = 0;

std::vector<std::string> processArguments()
{
    std::vector<std::string> args;
    for (const std::u16string& wide : ZU::Detail::splitCommandLineW(commandLine()))
        ov_wideToUtf8String(wide, args.emplace_back());
    return args;
}

// Arguments with blanks or quotes are quoted, so that the line reads back.
std::string joinArguments(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        for (char c : arg) {
            if (c == '"')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

// Before the program's entry point, as the crash report needs it complete
// before anything can fail.
const bool described = [] {
    const std::string text =
        describeStartupSystem(machineId(machineIdKey), processArguments(), hostProcessorFacts(), hostDisplayDevices());
    descriptionLength = std::min(text.size(), systemDescriptionSize - 1);
    std::memcpy(description, text.data(), descriptionLength);
    return true;
}();

} // namespace

std::string_view startupSystemDescription()
{
    return {description, descriptionLength};
}

void getSystemDescriptionW(char16_t* buffer)
{
    getSystemDescriptionW(startupSystemDescription(), buffer);
}

void getSystemDescriptionW(std::string_view text, char16_t* buffer)
{
    std::string lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        lines.append(text.substr(start, end - start));
        lines.append("\r\n");
        start = end + 1;
    }
    ov_utf8tow(lines, buffer, systemDescriptionSize);
}

ProcessorFacts hostProcessorFacts()
{
    ProcessorFacts facts;
    facts.count = Concurrency::logicalProcessorCount();
#if defined(__x86_64__) || defined(__i386__)
    facts.type = sizeof(void*) == 8 ? 8664 : 586;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        const unsigned baseFamily = (eax >> 8) & 0xF;
        const unsigned baseModel = (eax >> 4) & 0xF;
        facts.level = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
        const unsigned model =
            baseFamily == 0x6 || baseFamily == 0xF ? baseModel | (((eax >> 16) & 0xF) << 4) : baseModel;
        facts.revision = model << 8 | (eax & 0xF);
    }
#endif
    return facts;
}

std::vector<DisplayDevice> hostDisplayDevices()
{
    return {};
}

std::string machineId(std::u16string_view key)
{
    if (key.empty())
        return {};
    WinReg::Value value;
    if (WinReg::queryValue(WinReg::Hive::CurrentUser, u"SOFTWARE\\" + std::u16string(key), u"hardware_id", value) !=
            0 ||
        value.data.size() > 128)
        return {};
    std::u16string wide;
    for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
        if (unit == u'\0')
            break;
        wide += unit;
    }
    std::string text;
    ov_wideToUtf8String(wide, text);
    return text;
}

std::string describeStartupSystem(const std::string& machineId, const std::vector<std::string>& args,
                                  const ProcessorFacts& processor, const std::vector<DisplayDevice>& displays)
{
    std::string text;
    if (!machineId.empty())
        text += fmt::format("HWID = {{{}}}\n", machineId);
    const unsigned architecture = processor.type == 8664 ? architectureAmd64 : architectureIntel;
    text +=
        fmt::format("APPLICATION = {}\n{} PROCESSOR(S) = {:x} - {:x} {:x}\n", joinArguments(withoutCredentials(args)),
                    processor.count, architecture, processor.level, processor.revision);
    for (size_t i = 0; i < displays.size(); ++i)
        text += fmt::format("DISPLAYDEVICE {} = {}, {}, {}\n", i, displays[i].name, displays[i].description,
                            displays[i].id);
    return text;
}

} // namespace OVUtil
