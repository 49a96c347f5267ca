#include "ovclient/server_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovclient/client_cfg.h"
#include "ovclient/local_preferences.h"
#include "ovclient/stored_credentials.h"
#include "resmgr/xml_section.h"

namespace OV {
namespace {

struct TestCipher final : CredentialCipher {
    std::optional<std::string> encipher(const std::string& plain) override
    {
        return plain.empty() ? std::nullopt : std::optional<std::string>("enc:" + plain);
    }
    std::optional<std::string> decipher(const std::string& stored) override
    {
        return stored.starts_with("enc:") ? std::optional<std::string>(stored.substr(4)) : std::nullopt;
    }
};

class ServerSelection : public ::testing::Test {
protected:
    ServerSelection()
    {
        clientGlobals() = ClientGlobals{};
        installCredentialCipher(std::make_unique<TestCipher>());
        LocalPreferences& preferences = LocalPreferences::instance();
        preferences.root = new XMLSection(std::string("preferences.xml"));
        preferences.graphicsPreset = 6;
        preferences.root->openSection("net_credentials/active_server", true)->setString("EU");
        preferences.root->openSection("net_credentials/base/name", true)->setString("enc:stored");
        preferences.root->openSection("net_credentials/base/token", true)->setString("3:t");
        host.hostNames = {"EU", "US"};
        host.dialog = [this](LoginDialogData& data, win32::HMONITOR) {
            ++dialogs;
            shown = Shown{data.server, data.username, data.password, data.offlineAllowed};
            if (answerWith) {
                answerWith(data);
            }
            return answer;
        };
        host.fetchUrlData = [this] { ++fetches; };
    }
    ~ServerSelection() override
    {
        clientGlobals() = ClientGlobals{};
        installCredentialCipher(nullptr);
        LocalPreferences::instance().root = new XMLSection(std::string("preferences.xml"));
        LocalPreferences::instance().graphicsPreset = 6;
    }

    bool startUp() { return selectServer(nullptr, "", false, true, host); }

    struct Shown {
        std::string server;
        std::string username;
        std::string password;
        bool offlineAllowed;
    };

    ServerSelectionHost host;
    int answer = kDialogCancel;
    std::function<void(LoginDialogData&)> answerWith;
    int dialogs = 0;
    int fetches = 0;
    Shown shown;
};

TEST_F(ServerSelection, OfflineStoresAndReplaysDecideWithoutTheDialog)
{
    clientGlobals().offline = true;
    EXPECT_TRUE(startUp());
    EXPECT_EQ(fetches, 0);
    clientGlobals().offline = false;

    for (int store : {3, 4, 5, 6, 8}) {
        host.platformType = store;
        EXPECT_TRUE(startUp()) << store;
    }
    EXPECT_EQ(fetches, 5);
    host.platformType = 0;
    clientGlobals().replayFileName = "battle.wowsreplay";
    EXPECT_TRUE(startUp());
    EXPECT_EQ(fetches, 6);
    EXPECT_EQ(dialogs, 0);

    clientGlobals().replayFileName.clear();
    EXPECT_FALSE(startUp()) << "cancel";
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(fetches, 6);
}

TEST_F(ServerSelection, CompleteStartUpCredentialsOfAListedServerSkipTheDialog)
{
    ClientGlobals& globals = clientGlobals();
    globals.loginName = "captain";
    globals.password = "secret";
    globals.server = "US";
    EXPECT_TRUE(startUp());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(globals.loginCredentialsChanged);
    EXPECT_EQ(LocalPreferences::instance().root->readString("net_credentials/base/name"), "enc:captain");

    globals.loginCredentialsChanged = false;
    globals.server = "ASIA";
    EXPECT_FALSE(startUp());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shown.server, "ASIA");
    EXPECT_EQ(shown.username, "captain");
    EXPECT_EQ(shown.password, "secret");
    EXPECT_FALSE(globals.loginCredentialsChanged);
}

TEST_F(ServerSelection, TheReconnectRequestAlwaysAsks)
{
    clientGlobals().offline = true;
    host.platformType = 3;
    EXPECT_FALSE(selectServer(nullptr, "", true, false, host));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(shown.offlineAllowed);
    EXPECT_EQ(shown.server, "EU");
    EXPECT_EQ(shown.username, "stored");
    EXPECT_EQ(shown.password, "AAA");
}

TEST_F(ServerSelection, ALoginChangesTheCredentialsOnlyWhenSomethingDiffers)
{
    answer = kDialogLogin;
    EXPECT_TRUE(startUp());
    EXPECT_FALSE(clientGlobals().loginCredentialsChanged) << "the stored server, name and placeholder";
    EXPECT_EQ(clientGlobals().server, "EU");
    EXPECT_EQ(fetches, 1);

    // A new run: the start-up options name nothing.
    clientGlobals() = ClientGlobals{};
    answerWith = [](LoginDialogData& data) { data.password = "new"; };
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(clientGlobals().loginCredentialsChanged);
    EXPECT_EQ(clientGlobals().password, "new");

    answerWith = [](LoginDialogData& data) {
        data.server = "US";
        data.preset = "LOW";
    };
    clientGlobals() = ClientGlobals{};
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(clientGlobals().loginCredentialsChanged);
    EXPECT_EQ(LocalPreferences::instance().root->readString("net_credentials/active_server"), "US");
    EXPECT_EQ(LocalPreferences::instance().graphicsPreset, 4);
}

TEST_F(ServerSelection, StartOfflineKeepsTheSpaceUnlessOneIsChosen)
{
    answer = kDialogStartOffline;
    clientGlobals().offlineSpace = "spaces/harbour";
    answerWith = [](LoginDialogData& data) { data.space.clear(); };
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(clientGlobals().offline);
    EXPECT_EQ(clientGlobals().offlineSpace, "spaces/harbour");
    EXPECT_EQ(fetches, 0);

    clientGlobals().offline = false;
    answerWith = [](LoginDialogData& data) { data.space = "spaces/strait"; };
    EXPECT_TRUE(startUp());
    EXPECT_EQ(clientGlobals().offlineSpace, "spaces/strait");
}

TEST_F(ServerSelection, AFailedDialogAndACancelAnswerFalseAndApplyNothing)
{
    answerWith = [](LoginDialogData& data) { data.preset = "LOW"; };
    EXPECT_FALSE(startUp());
    EXPECT_EQ(LocalPreferences::instance().graphicsPreset, 6) << "a cancel applies no preset";
    answer = -1;
    EXPECT_FALSE(startUp());
    EXPECT_EQ(fetches, 0);
}

} // namespace
} // namespace OV
