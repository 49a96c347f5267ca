#include "ovclient/url_config.h"

#include <memory>
#include <sstream>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "ovclient/client_cfg.h"
#include "platform/platformmanager/platform_manager.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

namespace OV {
namespace {

constexpr const char* kFileName = "gui_urls.xml";

struct Holder {
    std::unique_ptr<UrlConfig> config;
    int users = 0;
};

Holder& holder()
{
    static Holder held;
    return held;
}

// RFC 3986 unreserved characters stay, everything else is %XX.
std::string urlEncode(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

} // namespace

UrlConfig::Services UrlConfig::Services::current()
{
    Services services;
    if (const platform::PlatformManager* manager = platform::PlatformManager::instance()) {
        services.clientRealm = manager->getClientRealm();
    }
    services.loginServer = clientGlobals().server.value_or(std::string());
    // No hosts list and no URL request manager on this platform yet.
    services.projectIdOf = [](const std::string&) { return std::optional<std::string>(); };
    services.fetch = [](const std::string&, const auto&) { return false; };
    services.openFile = [] { return OVResource::openSection(kFileName); };
    return services;
}

std::string UrlConfig::gurlerAddress(const std::string& gurler, const std::string& projectId)
{
    return gurler + (gurler.find('?') != std::string::npos ? "&" : "?") + "realm=" + urlEncode(projectId);
}

DataSectionPtr UrlConfig::parseReply(const std::string& body)
{
    std::istringstream stream(body);
    return XMLSection::createFromStream("root", stream);
}

bool UrlConfig::updateUrls(const Services& services)
{
    const DataSectionPtr file = services.openFile ? services.openFile() : nullptr;
    if (!file) {
        CRITICAL_MSG("gui_urls.xml file is missing!\n");
        return false;
    }
    if (!fillUrlData(file, services.clientRealm)) {
        CRITICAL_MSG("gui_urls.xml file is missing client realm section (%s)!\n", services.clientRealm.c_str());
        return false;
    }
    const std::string gurler = file->readString("gurler");
    if (gurler.empty() || services.loginServer.empty()) {
        return true;
    }
    const std::optional<std::string> projectId =
        services.projectIdOf ? services.projectIdOf(services.loginServer) : std::nullopt;
    if (!projectId) {
        // Without the server's project the service cannot be asked.
        OV_LOGF(Logging::Level::Warning, "Other", "gui_urls: server %s is not in the hosts list\n",
                services.loginServer.c_str());
        return true;
    }
    fetchState_ = Fetching;
    DataSectionPtr fetched;
    const auto done = [this, &fetched](int code, const std::string& message, const std::string& body) {
        if (code != 200) {
            OV_LOG(Logging::Level::Error, "Other",
                   "Failed to fetch gui_urls data from server: response code {}; msg {}\n", code, message);
            fetchState_ = Failed;
            return;
        }
        OV_LOG(Logging::Level::Debug, "Other", "got gui_url:\n{}", body);
        fetched = parseReply(body);
        fetchState_ = Fetched;
    };
    if (services.fetch) {
        services.fetch(gurlerAddress(gurler, *projectId), done);
    }
    if (fetched && fillUrlData(fetched, services.clientRealm)) {
        return true;
    }
    if (fetchState_ == Fetched) {
        // The server's bytes never end the client: the local tables stay.
        OV_LOG(Logging::Level::Error, "Other", "gui_urls reply is not usable for realm {}\n", services.clientRealm);
        fetchState_ = Failed;
    }
    return true;
}

bool UrlConfig::fillUrlData(const DataSectionPtr& root, const std::string& realm)
{
    const DataSectionPtr section = root ? root->openSection(realm) : nullptr;
    if (!section || realm.empty()) {
        return false;
    }
    const int count = section->countChildren();
    for (int i = 0; i < count; ++i) {
        const DataSectionPtr child = section->openChild(i);
        if (!child) {
            continue;
        }
        const std::string tag = child->sectionName();
        if (tag == "auth") {
            fillAuthData(child);
            continue;
        }
        if (tag == "cookie") {
            fillCookieData(child);
            continue;
        }
        UrlData data;
        data.url = child->asString();
        const int params = child->countChildren();
        for (int p = 0; p < params; ++p) {
            const DataSectionPtr param = child->openChild(p);
            if (!param) {
                continue;
            }
            if (param->sectionName() == "auth") {
                const std::string domain = param->asString();
                if (authDomains_.count(domain) != 0) {
                    data.authDomain = domain;
                } else {
                    OV_LOG(Logging::Level::Error, "Other", "Unknown auth domain {}\n", domain);
                }
            } else {
                data.params.emplace_back(param->sectionName(), param->asString());
            }
        }
        urls_[tag] = std::move(data);
    }
    return true;
}

void UrlConfig::fillAuthData(const DataSectionPtr& section)
{
    const int count = section->countChildren();
    for (int i = 0; i < count; ++i) {
        if (const DataSectionPtr child = section->openChild(i)) {
            authDomains_[child->readString("name")] = child->readString("url");
        }
    }
}

void UrlConfig::fillCookieData(const DataSectionPtr& section)
{
    const int count = section->countChildren();
    for (int i = 0; i < count; ++i) {
        if (const DataSectionPtr child = section->openChild(i)) {
            cookies_[child->readString("name")] =
                CookieData{child->readString("url"), child->readString("domain"), child->readString("path", "/")};
        }
    }
}

void UrlConfig::warnWhileFetching() const
{
    if (fetchState_ == Fetching) {
        OV_LOGF(Logging::Level::Error, "Other", "gui_urls fetching is in progress! url data may be invalid!\n");
    }
}

UrlConfig::UrlData UrlConfig::getUrlById(const std::string& id,
                                         const std::function<std::string(const std::string&)>& format) const
{
    warnWhileFetching();
    const auto found = urls_.find(id);
    if (found == urls_.end()) {
        return {};
    }
    UrlData data = found->second;
    data.url = format ? format(data.url) : data.url;
    return data;
}

std::string UrlConfig::getAuthUrl(const std::string& id)
{
    warnWhileFetching();
    const auto found = urls_.find(id);
    if (found == urls_.end()) {
        return {};
    }
    return authDomains_[found->second.authDomain];
}

void UrlConfig::clear()
{
    fetchState_ = Idle;
    urls_.clear();
    authDomains_.clear();
    cookies_.clear();
}

UrlConfig* UrlConfig::instance()
{
    return holder().config.get();
}

void UrlConfig::acquire()
{
    Holder& held = holder();
    if (held.users++ == 0) {
        held.config = std::make_unique<UrlConfig>();
    }
}

void UrlConfig::release()
{
    Holder& held = holder();
    if (held.users == 0) {
        return;
    }
    if (--held.users == 0) {
        held.config->clear();
        held.config.reset();
    }
}

bool fetchUrlData()
{
    if (UrlConfig::instance() == nullptr) {
        UrlConfig::acquire();
    }
    UrlConfig* config = UrlConfig::instance();
    if (config == nullptr) {
        OV_LOGF(Logging::Level::Warning, "Other", "OV::fetchUrlData(): Failed to initialize UrlConfig\n");
        return false;
    }
    if (!config->updateUrls()) {
        OV_LOGF(Logging::Level::Warning, "Other", "OV::fetchUrlData(): failed to load urls\n");
        return false;
    }
    return true;
}

} // namespace OV
