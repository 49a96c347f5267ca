#include "steamworks/steam_api.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SteamApiTest, WithoutAKitSteamDoesNotStartAndOffersNothing)
{
    steamworks::installKit(nullptr);
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamClient(), nullptr);
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamFriends(), nullptr);
    EXPECT_EQ(SteamUtils(), nullptr);
    EXPECT_EQ(SteamApps(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
}

struct AskedKit : steamworks::Kit {
    HSteamUser user() override { return 5; }
    void* findInterface(HSteamUser u, const char* version) override
    {
        asked.push_back(std::to_string(u) + ":" + version);
        return nullptr;
    }
    std::vector<std::string> asked;
};

TEST(SteamApiTest, AccessorsAskForTheirVersionUnderTheirUser)
{
    AskedKit kit;
    steamworks::installKit(&kit);
    SteamClient();
    SteamUser();
    SteamFriends();
    SteamUtils();
    SteamApps();
    SteamUserStats();
    steamworks::installKit(nullptr);
    EXPECT_EQ(kit.asked,
              (std::vector<std::string>{"0:SteamClient020", "5:SteamUser023", "5:SteamFriends017", "0:SteamUtils010",
                                        "5:STEAMAPPS_INTERFACE_VERSION008", "5:STEAMUSERSTATS_INTERFACE_VERSION012"}));
}

struct TicketReceiver : CCallback<TicketReceiver, GetAuthSessionTicketResponse_t> {
    TicketReceiver() : CCallback(&TicketReceiver::onAnswer) {}
    void onAnswer(GetAuthSessionTicketResponse_t* answer) { results.push_back(answer->m_eResult); }
    std::vector<int> results;
};

TEST(SteamApiTest, QueuedAnswersReachTheirReceiversOnlyInsideRunCallbacks)
{
    steamworks::Kit kit;
    steamworks::installKit(&kit);
    TicketReceiver ticket;
    TicketReceiver unregistered;
    SteamAPI_RegisterCallback(&ticket, GetAuthSessionTicketResponse_t::k_iCallback);
    SteamAPI_RegisterCallback(&unregistered, GetAuthSessionTicketResponse_t::k_iCallback);
    SteamAPI_UnregisterCallback(&unregistered);

    steamworks::queueCallback(GetAuthSessionTicketResponse_t{3, k_EResultOK});
    steamworks::queueCallback(GameConnectedFriendChatMsg_t{9, 1});
    EXPECT_TRUE(ticket.results.empty());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(ticket.results, std::vector<int>{k_EResultOK});
    SteamAPI_RunCallbacks();
    EXPECT_EQ(ticket.results.size(), 1u);
    EXPECT_TRUE(unregistered.results.empty());

    steamworks::queueCallback(GetAuthSessionTicketResponse_t{3, 2});
    steamworks::installKit(nullptr);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(ticket.results.size(), 1u) << "a new kit drops what the old one queued";
    SteamAPI_UnregisterCallback(&ticket);
    EXPECT_EQ(steamworks::registeredCallbacks(), 0u);
}

} // namespace
