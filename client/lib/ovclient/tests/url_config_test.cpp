#include "ovclient/url_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cstdmf/log.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/xml_section.h"

namespace OV {
namespace {

DataSectionPtr parse(const std::string& xml)
{
    std::istringstream stream(xml);
    return XMLSection::createFromStream("gui_urls.xml", stream);
}

const char* const kFile =
    "<root><gurler>http://h/g</gurler><EU>"
    "<auth><a><name>shop</name><url>http://auth/shop</url></a></auth>"
    "<cookie><c><name>sid</name><url>http://c</url></c></cookie>"
    "<wiki>http://wiki<lang>en</lang><auth>shop</auth></wiki>"
    "<forum>http://forum<auth>later</auth></forum>"
    "<auth><b><name>later</name><url>http://auth/later</url></b></auth>"
    "</EU></root>";

struct Reply {
    int code = 200;
    std::string message = "OK";
    std::string body;
};

class UrlConfigTest : public ::testing::Test {
protected:
    UrlConfigTest()
    {
        services.clientRealm = "EU";
        services.loginServer = "Europe";
        services.projectIdOf = [](const std::string& server) {
            return server == "Europe" ? std::optional<std::string>("ws eu&1") : std::nullopt;
        };
        services.openFile = [this] { return file; };
        services.fetch = [this](const std::string& address, const auto& done) {
            addresses.push_back(address);
            if (!reply) {
                return false;
            }
            done(reply->code, reply->message, reply->body);
            return true;
        };
    }

    DataSectionPtr file = parse(kFile);
    UrlConfig::Services services;
    std::optional<Reply> reply;
    std::vector<std::string> addresses;
    UrlConfig config;
};

TEST_F(UrlConfigTest, TheLocalFileFillsTheTables)
{
    Logging::testing::ScopedCapture capture;
    services.loginServer.clear();
    EXPECT_TRUE(config.updateUrls(services));
    EXPECT_TRUE(addresses.empty()) << "no server: no request";
    EXPECT_EQ(config.fetchState(), UrlConfig::Idle);

    const UrlConfig::UrlData wiki = config.getUrlById("wiki", [](const std::string& url) { return url + "/x"; });
    EXPECT_EQ(wiki.url, "http://wiki/x");
    EXPECT_EQ(wiki.authDomain, "shop");
    ASSERT_EQ(wiki.params.size(), 1u);
    EXPECT_EQ(wiki.params[0], (std::pair<std::string, std::string>{"lang", "en"}));
    EXPECT_EQ(config.getAuthUrl("wiki"), "http://auth/shop");

    // A domain defined after the entry that names it is unknown to it.
    EXPECT_EQ(config.urls().at("forum").authDomain, "");
    const auto unknown = capture.matching("Unknown auth domain");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].text, "Unknown auth domain later\n");
    EXPECT_EQ(unknown[0].level, Logging::Level::Error);

    const UrlConfig::CookieData& cookie = config.cookies().at("sid");
    EXPECT_EQ(cookie.domain, "");
    EXPECT_EQ(cookie.path, "/");

    bool formatted = false;
    const UrlConfig::UrlData none = config.getUrlById("nothing", [&](const std::string& url) {
        formatted = true;
        return url;
    });
    EXPECT_FALSE(formatted);
    EXPECT_TRUE(none.url.empty() && none.params.empty());
    EXPECT_EQ(config.getAuthUrl("nothing"), "");
}

TEST_F(UrlConfigTest, TheGurlerAddressCarriesTheEncodedProject)
{
    EXPECT_EQ(UrlConfig::gurlerAddress("http://h/g", "p1"), "http://h/g?realm=p1");
    EXPECT_EQ(UrlConfig::gurlerAddress("http://h/g?a=1", "p1"), "http://h/g?a=1&realm=p1");
    EXPECT_EQ(UrlConfig::gurlerAddress("http://h/g", "ws eu&1"), "http://h/g?realm=ws%20eu%261");
    config.updateUrls(services);
    EXPECT_EQ(addresses, (std::vector<std::string>{"http://h/g?realm=ws%20eu%261"}));
    EXPECT_EQ(config.fetchState(), UrlConfig::Fetching) << "a request that never started";

    Logging::testing::ScopedCapture capture;
    config.getUrlById("wiki", {});
    EXPECT_EQ(capture.matching("fetching is in progress").size(), 1u);
}

TEST_F(UrlConfigTest, AServerReplyRedefinesAndAddsEntries)
{
    reply = Reply{200, "OK", "<root><EU><wiki>http://new-wiki</wiki><news>http://news</news></EU></root>"};
    EXPECT_TRUE(config.updateUrls(services));
    EXPECT_EQ(config.fetchState(), UrlConfig::Fetched);
    EXPECT_EQ(config.urls().at("wiki").url, "http://new-wiki");
    EXPECT_EQ(config.urls().at("news").url, "http://news");
    EXPECT_EQ(config.urls().at("forum").url, "http://forum");
    EXPECT_EQ(config.urls().size(), 3u);
}

TEST_F(UrlConfigTest, BadRepliesKeepTheLocalTables)
{
    const struct {
        Reply reply;
        const char* logged;
    } cases[] = {
        {{503, "busy", "<root><EU><wiki>http://bad</wiki></EU></root>"},
         "Failed to fetch gui_urls data from server: response code 503; msg busy\n"},
        {{200, "OK", "not xml <<"}, "gui_urls reply is not usable for realm EU\n"},
        {{200, "OK", "<root><US><wiki>http://bad</wiki></US></root>"}, "gui_urls reply is not usable for realm EU\n"},
    };
    for (const auto& c : cases) {
        UrlConfig fresh;
        reply = c.reply;
        Logging::testing::ScopedCapture capture;
        EXPECT_TRUE(fresh.updateUrls(services));
        EXPECT_EQ(fresh.fetchState(), UrlConfig::Failed) << c.logged;
        EXPECT_EQ(fresh.urls().at("wiki").url, "http://wiki") << c.logged;
        bool found = false;
        for (const auto& record : capture.matching("gui_url")) {
            found = found || (record.text == c.logged && record.level == Logging::Level::Error);
        }
        EXPECT_TRUE(found) << c.logged;
    }
}

TEST_F(UrlConfigTest, ASecondTableUserSharesTheFirstsTable)
{
    UrlConfig::acquire();
    UrlConfig* first = UrlConfig::instance();
    UrlConfig::acquire();
    EXPECT_EQ(UrlConfig::instance(), first);
    UrlConfig::release();
    EXPECT_EQ(UrlConfig::instance(), first);
    UrlConfig::release();
    EXPECT_EQ(UrlConfig::instance(), nullptr);
}

struct ReportToStderr final : Logging::CriticalMessageCallback {
    void handleCritical(const char* report) override { std::fprintf(stderr, "critical: %s\n", report); }
};

TEST_F(UrlConfigTest, AMissingFileEndsTheClient)
{
    static ReportToStderr report;
    services.openFile = [] { return DataSectionPtr(); };
    EXPECT_DEATH(
        {
            Logging::logSettings().criticalCallbacks.push_back(&report);
            config.updateUrls(services);
        },
        "gui_urls.xml file is missing!");
}

} // namespace
} // namespace OV
