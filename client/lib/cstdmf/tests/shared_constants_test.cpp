#include <string>

#include <gtest/gtest.h>

#include "cstdmf/constants/asset_pipe_names.h"
#include "cstdmf/constants/chat_names.h"
#include "cstdmf/constants/graphics_setting_keys.h"
#include "cstdmf/constants/graphics_setting_labels.h"
#include "cstdmf/constants/preference_record_keys.h"
#include "cstdmf/constants/preference_scheme_fallbacks.h"
#include "cstdmf/constants/replay_names.h"
#include "cstdmf/constants/resource_names.h"

namespace {

TEST(SharedConstants, ValuesThatOtherCodeAndFilesMatch)
{
    EXPECT_EQ(preferences::emptyText.size(), 0u);
    EXPECT_EQ(GraphicsSettingKeys::emptyLabel, "");
    EXPECT_TRUE(preferences::emptySchemeItems.empty());
    EXPECT_EQ(&preferences::emptySchemeItems, &preferences::emptySchemeItems);

    EXPECT_EQ(PreferenceRecordKeys::graphicsPresetsPath.size(), 41u);
    EXPECT_EQ(std::string(PreferenceRecordKeys::graphicsPresetsPath), "system/data/graphics_settings_presets.xml");
    EXPECT_EQ(ChatNames::passwordProtectedRoom.size(), 36u);
    EXPECT_EQ(ChatNames::overriddenAffiliation, "overriden-affiliation");
    EXPECT_TRUE(ChatNames::extensionNamespaceV2.starts_with(ChatNames::extensionNamespace));
    EXPECT_TRUE(ChatNames::extensionNamespace.starts_with("http://"));
    EXPECT_TRUE(ChatNames::extensionNamespace.ends_with("/xmpp"));

    EXPECT_EQ(AssetPipeNames::pipePrefix.size(), 9u);
    EXPECT_EQ(AssetPipeNames::pipePrefix, u"\\\\.\\pipe\\");
    EXPECT_EQ(AssetPipeNames::assetPipeline.size(), 13u);
    EXPECT_EQ(visualPrototypeExtent, (Vector3{360, 360, 360}));
    EXPECT_EQ(ReplayNames::avatar, "Avatar");
    EXPECT_EQ(GraphicsSettingLabels::screenSpaceReflections, "SCREENSPACE_REFLECTIONS");
}

} // namespace
