#include "cstdmf/credential_redaction.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CredentialRedactionTest, ReplacesTheValuesOfCredentialSwitches)
{
    struct Case {
        Args args;
        Args expected;
    };
    const Case cases[] = {
        {{"seaclient", "--vkp-token=abc", "--sz_token=def"}, {"seaclient", "--vkp-token=***", "--sz_token=***"}},
        {{"seaclient", "-AUTH_PASSWORD=hunter2", "-AUTH_TYPE=exchangecode"},
         {"seaclient", "-AUTH_PASSWORD=***", "-AUTH_TYPE=***"}},
        {{"seaclient", "--password", "hunter2", "--safe"}, {"seaclient", "--password", "***", "--safe"}},
        {{"seaclient", "--session-ticket", "--safe"}, {"seaclient", "--session-ticket", "--safe"}},
        {{"seaclient", "/apikey:xyz"}, {"seaclient", "/apikey:***"}},
        {{"seaclient", "--res", "res;mods", "-r=a", "--vkp-app-id=12", "replay.vemoreplay"},
         {"seaclient", "--res", "res;mods", "-r=a", "--vkp-app-id=12", "replay.vemoreplay"}},
        {{"seaclient", "token", "--secret"}, {"seaclient", "token", "--secret"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVUtil::withoutCredentials(c.args), c.expected);
}

} // namespace
