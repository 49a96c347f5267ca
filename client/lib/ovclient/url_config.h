#pragma once

// The addresses of the web pages and services the interface opens, per
// client realm: read from "gui_urls.xml" and refreshed from the "gurler"
// service for the chosen server. One table per process, held by its users.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resmgr/data_section.h"

namespace OV {

class UrlConfig {
public:
    enum FetchState : int32_t { Idle = 0, Fetching = 1, Fetched = 2, Failed = 3 };

    struct UrlData {
        std::string url;
        std::string authDomain;
        std::vector<std::pair<std::string, std::string>> params;
    };

    struct CookieData {
        std::string url;
        std::string domain;
        std::string path;
    };

    // Hands the reply's status, message and body to `done`; false when the
    // request could not start (no completion then).
    using Fetcher = std::function<bool(
        const std::string& address,
        const std::function<void(int code, const std::string& message, const std::string& body)>& done)>;

    struct Services {
        std::string clientRealm;
        // The chosen server; empty when none was chosen.
        std::string loginServer;
        // The project id of a listed server.
        std::function<std::optional<std::string>(const std::string& server)> projectIdOf;
        Fetcher fetch;
        // The file's root; null when it is missing.
        std::function<DataSectionPtr()> openFile;

        // This process: its realm and login, no hosts list and a request
        // manager that starts no request.
        static Services current();
    };

    // Loads the file, fills the tables and refreshes them from the service.
    bool updateUrls(const Services& services = Services::current());
    // Adds the realm's section of `root` to the tables; false when the root
    // has no section for the realm.
    bool fillUrlData(const DataSectionPtr& root, const std::string& realm);

    UrlData getUrlById(const std::string& id, const std::function<std::string(const std::string&)>& format) const;
    std::string getAuthUrl(const std::string& id);
    void clear();

    const std::unordered_map<std::string, UrlData>& urls() const { return urls_; }
    const std::unordered_map<std::string, std::string>& authDomains() const { return authDomains_; }
    const std::unordered_map<std::string, CookieData>& cookies() const { return cookies_; }
    FetchState fetchState() const { return fetchState_; }

    // The gurler address of a project: "?realm=" or "&realm=" and the id,
    // URL-encoded.
    static std::string gurlerAddress(const std::string& gurler, const std::string& projectId);
    // The document of a 200 reply; null when it is not XML.
    static DataSectionPtr parseReply(const std::string& body);

    // The process's table: made by the first user, gone with the last.
    static UrlConfig* instance();
    static void acquire();
    static void release();

private:
    void fillAuthData(const DataSectionPtr& section);
    void fillCookieData(const DataSectionPtr& section);
    void warnWhileFetching() const;

    std::unordered_map<std::string, UrlData> urls_;
    std::unordered_map<std::string, std::string> authDomains_;
    std::unordered_map<std::string, CookieData> cookies_;
    FetchState fetchState_ = Idle;
};

// Makes sure the table exists and refreshes it; false (WARNING) when it
// could not be loaded.
bool fetchUrlData();

} // namespace OV
