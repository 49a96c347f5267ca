#include "moo/graphics_setting.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "moo/graphics_preferences.h"

namespace {

using Moo::GraphicsSetting;
using Moo::GraphicsSettingPtr;

// A setting with options named "o0", "o1", ... and listeners that record.
struct Fixture {
    explicit Fixture(std::vector<bool> supported, bool delayed = false, int32_t active = 0,
                     const std::string& label = "TEST_SETTING")
        : setting(new GraphicsSetting(nullptr, label, "", "", active, delayed, false))
    {
        for (size_t i = 0; i < supported.size(); ++i) {
            GraphicsSetting::Option option;
            option.label = "o" + std::to_string(i);
            option.isSupported = supported[i];
            setting->options().push_back(option);
        }
        setting->addListener([this](int32_t index) { calls.push_back(index); });
    }

    GraphicsSettingPtr setting;
    std::vector<int32_t> calls;
};

class GraphicsSettingTest : public ::testing::Test {
protected:
    ~GraphicsSettingTest() override { GraphicsSetting::resetRegistry(nullptr); }
};

TEST_F(GraphicsSettingTest, SelectionSkipsUnsupportedOptionsUnlessForced)
{
    Fixture f({false, true, false}, false, -1);
    Logging::testing::ScopedCapture capture;
    EXPECT_TRUE(f.setting->selectOptionPriv(0, false));
    EXPECT_EQ(f.setting->activeOption(), 1);
    EXPECT_FALSE(f.setting->selectOptionPriv(2, false));
    EXPECT_EQ(f.setting->activeOption(), 1);
    const auto errors = capture.matching("no supported option");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "GraphicsSetting::selectOptionPriv - no supported option found for TEST_SETTING graphic setting\n");
    EXPECT_EQ(errors[0].category, "Moo");
    EXPECT_TRUE(f.setting->selectOptionPriv(2, true));
    EXPECT_EQ(f.setting->activeOption(), 2);
    EXPECT_EQ(f.calls, (std::vector<int32_t>{1, 2}));
}

TEST_F(GraphicsSettingTest, IndicesClampAndTheActiveOptionIsOnlyRepeatedWhenForced)
{
    Fixture f({true, true, true});
    EXPECT_TRUE(f.setting->selectOptionPriv(9, false));
    EXPECT_EQ(f.setting->activeOption(), 2);
    EXPECT_TRUE(f.setting->selectOptionPriv(-4, false));
    EXPECT_EQ(f.setting->activeOption(), 0);
    EXPECT_FALSE(f.setting->selectOptionPriv(0, false));
    EXPECT_TRUE(f.setting->selectOptionPriv(0, true));
    EXPECT_EQ(f.calls, (std::vector<int32_t>{2, 0, 0}));

    Fixture empty({});
    Logging::testing::ScopedCapture capture;
    EXPECT_FALSE(empty.setting->selectOptionPriv(0, false));
    EXPECT_EQ(capture.matching("no supported option").size(), 1u);
}

TEST_F(GraphicsSettingTest, SelectionByLabelIsExact)
{
    Fixture f({true, true});
    EXPECT_FALSE(f.setting->selectOptionByLabel("O1", false));
    EXPECT_TRUE(f.setting->selectOptionByLabel("o1", false));
    EXPECT_EQ(f.setting->activeOption(), 1);
}

TEST_F(GraphicsSettingTest, DelayedSettingsKeepOnePendingEntryUntilCommitted)
{
    Fixture f({true, true, true, true}, true);
    EXPECT_FALSE(f.setting->selectOptionPriv(2, false));
    auto& pending = GraphicsSetting::registry().pendingOptions;
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(f.setting->selectOptionPriv(3, false));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].second, 3);
    EXPECT_FALSE(f.setting->selectOptionPriv(0, false));
    EXPECT_TRUE(pending.empty());
    GraphicsSetting::applyPendingOptions();
    EXPECT_TRUE(f.calls.empty());

    Fixture b({true, true}, true, 0, "B");
    EXPECT_FALSE(b.setting->selectOptionPriv(1, false));
    EXPECT_FALSE(f.setting->selectOptionPriv(1, false));
    std::vector<std::string> order;
    b.setting->addListener([&](int32_t) { order.push_back("B"); });
    f.setting->addListener([&](int32_t) { order.push_back("A"); });
    GraphicsSetting::applyPendingOptions();
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(f.setting->activeOption(), 1);
}

TEST_F(GraphicsSettingTest, SelectionsFromOtherThreadsApplyInTheNextFrame)
{
    Fixture f({true, false, true}, true);
    std::thread worker([&] {
        EXPECT_TRUE(f.setting->selectOptionByLabel("o1", false));
        // Off the main thread nothing is applied.
        GraphicsSetting::applyQueuedSelections();
    });
    worker.join();
    EXPECT_EQ(f.setting->activeOption(), 0);
    EXPECT_TRUE(f.calls.empty());
    GraphicsSetting::applyQueuedSelections();
    // Unsupported and delayed, and still applied.
    EXPECT_EQ(f.setting->activeOption(), 1);
    EXPECT_EQ(f.calls, (std::vector<int32_t>{1}));
    GraphicsSetting::applyQueuedSelections();
    EXPECT_EQ(f.calls.size(), 1u);

    // The lock is free again after a frame.
    std::thread again([&] { EXPECT_TRUE(f.setting->selectOptionByLabel("o2", false)); });
    again.join();
    GraphicsSetting::applyQueuedSelections();
    EXPECT_EQ(f.setting->activeOption(), 2);
}

TEST_F(GraphicsSettingTest, RegistryKeepsTheFirstSettingOfALabel)
{
    Fixture first({true}, false, 0, "TEXTURE_QUALITY");
    Fixture second({true}, false, 0, "TEXTURE_QUALITY");
    EXPECT_TRUE(GraphicsSetting::add(first.setting));
    EXPECT_FALSE(GraphicsSetting::add(second.setting));
    EXPECT_EQ(GraphicsSetting::getFromLabel("TEXTURE_QUALITY"), first.setting);
    EXPECT_EQ(GraphicsSetting::getFromLabel("texture_quality"), nullptr);

    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(preferences::factory::graphics::setting::get("TEXTURE_FILTERING"), nullptr);
    const auto warnings = capture.matching("label not found");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "The 'TEXTURE_FILTERING' label not found in GraphicsSetting\n");
    EXPECT_EQ(warnings[0].level, Logging::Level::Warning);
}

TEST_F(GraphicsSettingTest, InvalidActiveOptionIsOnlyLogged)
{
    Fixture f({true}, false, 3);
    Logging::testing::ScopedCapture capture;
    f.setting->checkActiveOption();
    const auto errors = capture.matching("invalid selected index");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "The 'TEST_SETTING' setting has invalid selected index '3'\n");
    EXPECT_EQ(f.setting->activeOption(), 3);
}

std::shared_ptr<preferences::SchemeItem> item(const std::string& name, std::any value = {})
{
    auto node = std::make_shared<preferences::SchemeItem>();
    node->name = name;
    node->value = std::move(value);
    return node;
}

TEST_F(GraphicsSettingTest, PreferenceReaders)
{
    auto filtering = item("filtering");
    filtering->children = {item("mip", int32_t{2}), item("minMag", int32_t{1}), item("maxAnisotropy", int32_t{16})};
    GraphicsSetting::Option option;
    option.schemeItem = item("ANISO_16X");
    option.schemeItem->children = {filtering};
    EXPECT_EQ(preferences::graphics::readFiltering(option), (preferences::TextureFiltering{2, 1, 16}));
    EXPECT_EQ(preferences::graphics::readFiltering(GraphicsSetting::Option{}), preferences::TextureFiltering{});

    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(preferences::graphics::readMsaaMode([](uint32_t) { return true; }), nullptr);
    EXPECT_EQ(capture.matching("The 'MSAA_MODE' label not found in GraphicsSetting\n").size(), 1u);

    Fixture msaa({true, true, true, true}, false, 3, "MSAA_MODE");
    const uint32_t counts[] = {0, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        msaa.setting->options()[i].value = counts[i];
    }
    GraphicsSetting::add(msaa.setting);
    preferences::graphics::readMsaaMode([](uint32_t count) { return count <= 2; });
    std::vector<bool> supported;
    for (const auto& o : msaa.setting->options()) {
        supported.push_back(o.isSupported);
    }
    EXPECT_EQ(supported, (std::vector<bool>{true, true, false, true}));
}

} // namespace
