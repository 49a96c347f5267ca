#pragma once

// The crash-report client: starts the crash monitor's client library with
// the client's settings once the engine configuration is read, keeps the
// custom data that every report's comment carries, fills the comments of
// events and raises the client's own events (script exceptions, log
// collection). One per process.

#include <cstdint>
#include <map>
#include <string>

#include "pyx_watchdog_integration/pyx_client_lib.h"
#include "resmgr/data_section.h"

struct ErrorMessageHelper;

namespace PYX::Client {

// Starts the crash-report client from the engine configuration (null: does
// nothing); `logFolder` holds the client's logs. `libraryPath` is where the
// monitor library is looked for (null: the program's folder).
void init(DataSectionPtr engineConfig, const std::string& logFolder, const char16_t* libraryPath = nullptr);
// Clears the custom data; after a start-up also stops the library and gives
// crash handling back to the engine.
void fini();
bool started();

// The settings the start-up gives the monitor, without the crash events.
Configuration makeConfiguration(const DataSectionPtr& engineConfig, const std::string& logFolder, FileRules& rules);
// The product version "1, 2, 3, 4" as "1.2.3.4".
std::u16string makeVersionText(const std::string& productVersion);

// The custom data, sorted by key.
const std::map<std::string, std::string>& customData();
void setCustomData(const std::string& key, const std::string& value);
std::string& customDataValue(const std::string& key);
void setRealmInfo(std::string clientRealm, std::string accountRealm, std::string installationId);
// Appends "key:value" pairs joined by ";" to a comment; a piece that does
// not fit is left out.
void appendCustomData(CustomData& comment);

// The script-exception hook: reports each distinct exception once.
void reportScriptException(const ErrorMessageHelper& site, const char* kind, const char* message,
                           const char* stackTrace);
uint64_t scriptExceptionKey(const char* kind, const char* message, const char* stackTrace);
// Raises the "COLLECT" event once per process.
void collectClientLogs(const std::string& logsId);

// The crash-report client on the program's start-up road: started once the
// engine configuration is read, with the log folder its "profile" entry
// names; stopped when the road ends.
class Scope {
public:
    explicit Scope(const DataSectionPtr& engineConfig);
    ~Scope() { fini(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

void eventBeginHandler(EventType type, const CustomData& kind, PostEventAction action, const char* callstackHash,
                       uint64_t exceptionAddress, CustomData& comment);

} // namespace PYX::Client
