#include "moo/device_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"

namespace {

std::vector<std::string> events;

class Recorder : public Moo::DeviceCallback {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}

    void deleteUnmanagedObjects() override { events.push_back(name_ + ":deleteUnmanaged"); }
    void createUnmanagedObjects() override { events.push_back(name_ + ":createUnmanaged"); }
    void deleteManagedObjects() override { events.push_back(name_ + ":deleteManaged"); }
    void createManagedObjects() override { events.push_back(name_ + ":createManaged"); }
    void deleteResolutionDependentObjects() override { events.push_back(name_ + ":deleteResolution"); }
    void createResolutionDependentObjects(int32_t width, int32_t height) override
    {
        events.push_back(name_ + ":createResolution " + std::to_string(width) + "x" + std::to_string(height));
    }

private:
    std::string name_;
};

class RecordingOwner : public Moo::DeviceCallback::Owner {
public:
    bool resetReleasesAllResources() const override { return releasesAll; }
    void releaseOwnUnmanaged() override { events.push_back("owner:releaseUnmanaged"); }
    void createOwnUnmanaged() override { events.push_back("owner:createUnmanaged"); }
    void releaseSharedUniformBuffers() override { events.push_back("owner:releaseUniforms"); }
    void createSharedUniformBuffers() override { events.push_back("owner:createUniforms"); }

    bool releasesAll = false;
};

class DeviceCallbackTest : public ::testing::Test {
protected:
    DeviceCallbackTest()
    {
        events.clear();
        Moo::DeviceCallback::setOwner(&owner);
    }
    ~DeviceCallbackTest() override { Moo::DeviceCallback::setOwner(nullptr); }

    RecordingOwner owner;
};

TEST_F(DeviceCallbackTest, ReleaseAndCreateRunInTheirFixedOrder)
{
    Recorder a("a"), b("b");
    Moo::DeviceCallback::broadcastDeleteResolutionDependent();
    Moo::DeviceCallback::broadcastDeleteUnmanaged(true);
    Moo::DeviceCallback::broadcastDeleteManaged();
    Moo::DeviceCallback::broadcastCreateManaged();
    Moo::DeviceCallback::broadcastCreateUnmanaged();
    Moo::DeviceCallback::broadcastCreateResolutionDependent(1280, 720);
    EXPECT_EQ(events, (std::vector<std::string>{"a:deleteResolution", "b:deleteResolution", "a:deleteUnmanaged",
                                                "b:deleteUnmanaged", "owner:releaseUnmanaged", "a:deleteManaged",
                                                "b:deleteManaged", "owner:releaseUniforms", "owner:createUniforms",
                                                "a:createManaged", "b:createManaged", "owner:createUnmanaged",
                                                "a:createUnmanaged", "b:createUnmanaged", "a:createResolution 1280x720",
                                                "b:createResolution 1280x720"}));
}

TEST_F(DeviceCallbackTest, UnforcedDeleteLeavesTheCreateToNewcomers)
{
    Recorder old("old");
    Moo::DeviceCallback::broadcastCreateUnmanaged();
    events.clear();

    Moo::DeviceCallback::broadcastDeleteUnmanaged(false);
    Recorder newcomer("new");
    Moo::DeviceCallback::broadcastCreateUnmanaged();
    EXPECT_EQ(events,
              (std::vector<std::string>{"owner:releaseUnmanaged", "owner:createUnmanaged", "new:createUnmanaged"}));

    // A device whose resets release everything forces the delete.
    events.clear();
    owner.releasesAll = true;
    Moo::DeviceCallback::broadcastDeleteUnmanaged(false);
    Moo::DeviceCallback::broadcastCreateUnmanaged();
    EXPECT_EQ(events,
              (std::vector<std::string>{"old:deleteUnmanaged", "new:deleteUnmanaged", "owner:releaseUnmanaged",
                                        "owner:createUnmanaged", "old:createUnmanaged", "new:createUnmanaged"}));
}

// Creates a callback, or destroys itself and its neighbour, when told to
// delete its managed objects.
class Changer : public Moo::DeviceCallback {
public:
    void deleteManagedObjects() override
    {
        events.push_back("changer");
        if (createChild) {
            child = std::make_unique<Recorder>("child");
        }
        if (victim != nullptr) {
            victim->reset();
        }
    }

    bool createChild = false;
    std::unique_ptr<Recorder> child;
    std::unique_ptr<Moo::DeviceCallback>* victim = nullptr;
};

TEST_F(DeviceCallbackTest, CallbacksMayComeAndGoInsideABroadcast)
{
    Changer changer;
    changer.createChild = true;
    Recorder later("later");
    Moo::DeviceCallback::broadcastDeleteManaged();
    EXPECT_EQ(events, (std::vector<std::string>{"changer", "later:deleteManaged", "child:deleteManaged",
                                                "owner:releaseUniforms"}));

    events.clear();
    changer.createChild = false;
    auto doomed = std::make_unique<Recorder>("doomed");
    std::unique_ptr<Moo::DeviceCallback> self = std::make_unique<Recorder>("self");
    changer.victim = &self;
    // The changer runs first and destroys "self"; "doomed" is still told.
    Moo::DeviceCallback::broadcastDeleteManaged();
    EXPECT_EQ(events, (std::vector<std::string>{"changer", "later:deleteManaged", "child:deleteManaged",
                                                "doomed:deleteManaged", "owner:releaseUniforms"}));
    EXPECT_EQ(self, nullptr);
    events.clear();
    changer.victim = nullptr;
    doomed.reset();
    Moo::DeviceCallback::broadcastDeleteResolutionDependent();
    EXPECT_EQ(events, (std::vector<std::string>{"later:deleteResolution", "child:deleteResolution"}));
}

TEST_F(DeviceCallbackTest, LeakReportNamesEachCallbackInRegistrationOrder)
{
    {
        Logging::testing::ScopedCapture capture;
        Moo::DeviceCallback::fini();
        EXPECT_TRUE(capture.matching("NOT DELETED").empty());
    }
    Recorder a("a"), b("b");
    Changer c;
    Logging::testing::ScopedCapture capture;
    Moo::DeviceCallback::fini();
    const auto records = capture.matching("NOT DELETED");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "3 DeviceCallback object(s) NOT DELETED\n");
    EXPECT_EQ(records[0].category, "Other");
    char expected[128];
    std::snprintf(expected, sizeof expected, "(%p)\n", static_cast<void*>(&a));
    EXPECT_EQ(records[1].text, "DeviceCallback: NOT DELETED : (anonymous namespace)::Recorder" + std::string(expected));
    std::snprintf(expected, sizeof expected, "(%p)\n", static_cast<void*>(&c));
    EXPECT_EQ(records[3].text, "DeviceCallback: NOT DELETED : (anonymous namespace)::Changer" + std::string(expected));
    // Nothing was removed.
    events.clear();
    Moo::DeviceCallback::broadcastDeleteResolutionDependent();
    EXPECT_EQ(events, (std::vector<std::string>{"a:deleteResolution", "b:deleteResolution"}));
}

} // namespace
