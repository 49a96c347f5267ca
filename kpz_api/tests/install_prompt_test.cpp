#include "kpz_api/install_prompt.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "kpz_api/discovery.h"
#include "system/known_paths.h"

namespace KPZ::Prompt {
namespace {

namespace fs = std::filesystem;

// Records what the responder saw and answers with a script of actions.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override { setAddressOpener({}); }
    void TearDown() override
    {
        setResponder({});
        setAddressOpener({});
    }
    void script(std::vector<Action> actions)
    {
        m_actions = std::move(actions);
        setResponder([this](const DialogView& view) {
            m_seen.push_back(view.dialog.items());
            m_visited.push_back(view.linksVisited);
            const Action next = m_step < m_actions.size() ? m_actions[m_step] : Action{Action::Kind::Cancel};
            ++m_step;
            return next;
        });
    }
    std::u16string textOf(uint16_t id) const
    {
        for (const auto& item : m_seen.front()) {
            if (item.id == id) {
                return item.text;
            }
        }
        return u"(none)";
    }
    std::vector<Action> m_actions;
    size_t m_step = 0;
    std::vector<std::vector<CXDialogItem>> m_seen;
    std::vector<bool> m_visited;
};

TEST_F(PromptTest, EntryShowsTheOutdatedPromptForReason108)
{
    script({});
    runEntry(u"--propose-zuc-install 108");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(
        textOf(CXDialogTemplate::kMessageId),
        u"Your version of Quenlo Game Center is outdated.\nPlease reinstall the application using the installer.");
    EXPECT_EQ(textOf(CXDialogTemplate::kFirstButtonId), u"Reinstall Quenlo Game Center");
    EXPECT_EQ(textOf(1002), u"Contact Support");
}

TEST_F(PromptTest, OtherCommandLinesShowNothing)
{
    script({});
    for (const char16_t* line :
         {u"--propose-zuc-install", u"--propose-zuc-install abc", u"--propose-zuc-install 109", u"--other 110", u""}) {
        runEntry(line);
    }
    KPZApiMain(nullptr, nullptr, "--propose-zuc-install 109", 1);
    KPZApiMainW(nullptr, nullptr, nullptr, 1);
    EXPECT_TRUE(m_seen.empty());
    KPZApiMainA(nullptr, nullptr, "--propose-zuc-install 112", 1);
    EXPECT_EQ(m_seen.size(), 1u);
}

TEST_F(PromptTest, EscapeInstallButtonAndSupportLink)
{
    DialogParams params;
    params.flags = 8 | 16;
    params.buttons = u"";
    params.linkText = u"Contact Support";
    params.linkAddress = kSupportAddress;
    params.secondText = u"Install Quenlo Game Center";
    params.secondAddress = kInstallerAddress;

    script({Action{Action::Kind::Cancel}});
    EXPECT_EQ(showMessageDialog(u"m", &params), 2);

    m_step = 0;
    m_seen.clear();
    m_visited.clear();
    script({Action{Action::Kind::ClickLink, 1002}, Action{Action::Kind::Press, CXDialogTemplate::kFirstButtonId}});
    EXPECT_EQ(showMessageDialog(u"m", &params), 23);
    EXPECT_EQ(openedAddresses(), (std::vector<std::u16string>{kSupportAddress, kInstallerAddress}));
    EXPECT_EQ(m_visited, (std::vector<bool>{false, true})); // the link opened, the prompt stayed

    setAddressOpener([](const std::u16string&) { return false; });
    m_step = 0;
    m_visited.clear();
    script({Action{Action::Kind::ClickLink, 1002}, Action{Action::Kind::Cancel}});
    showMessageDialog(u"m", &params);
    EXPECT_EQ(m_visited, (std::vector<bool>{false, false})); // a failed open leaves the links unvisited
}

TEST_F(PromptTest, QuitMessageEndsThePromptAndIsPassedOn)
{
    script({Action{Action::Kind::Quit, 0, 5}});
    showPrompt(110);
    EXPECT_EQ(postedQuitCode(), 5);
}

TEST_F(PromptTest, TemplateIsAStandardDialogWithAlignedItems)
{
    DialogParams params;
    params.flags = 2 | 8;
    params.buttons = u"Close";
    params.linkText = u"Contact Support";
    params.linkAddress = kSupportAddress;
    const CXDialogTemplate dialog(u"Quenlo Game Center", u"text", params);
    const std::vector<uint8_t> bytes = dialog.templateBytes();
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    const auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(u32(0), 0x90C80880u);
    EXPECT_EQ(u16(8), dialog.items().size());
    // Walk the items: each starts on a 4-byte boundary.
    size_t at = 18 + 4 + 2 * (dialog.title().size() + 1);
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < dialog.items().size(); ++i) {
        at = (at + 3) & ~size_t(3);
        ids.push_back(u16(at + 16));
        EXPECT_EQ(u16(at + 18), 0xFFFF);
        at += 22;
        while (u16(at) != 0) {
            at += 2;
        }
        at += 4; // terminator and creation data count
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(ids, (std::vector<uint16_t>{1000, 1001, 1002, 23}));
}

TEST(ProposeInstallTest, RunsTheHostOnThisLibraryInItsFolder)
{
    const fs::path system = std::string(Err::toUtf8(System::Env::KnownPaths::systemFolder().text()));
    const fs::path host = system / "rundll32.exe";
    const fs::path record = fs::temp_directory_path() / ("propose-" + std::to_string(::getpid()));
    std::ofstream(host) << "#!/bin/sh\n{ pwd; echo \"$@\"; } > " << record.string() << "\nexit 7\n";
    fs::permissions(host, fs::perms::owner_all);
    EXPECT_EQ(proposeInstall(110), 7);
    fs::remove(host);
    std::ifstream in(record);
    std::string cwd, args;
    std::getline(in, cwd);
    std::getline(in, args);
    fs::remove(record);
    const fs::path library = std::string(Err::toUtf8(getLibraryPath()));
    EXPECT_EQ(fs::canonical(cwd), fs::canonical(library.parent_path()));
    EXPECT_EQ(args, library.filename().string() + ",KPZApiMain --propose-zuc-install 110");
}

} // namespace
} // namespace KPZ::Prompt
