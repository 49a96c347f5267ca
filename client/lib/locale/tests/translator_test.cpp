#include "locale/translator.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"
#include "locale/internal/translator_state.h"
#include "locale/resource_access.h"

namespace fs = std::filesystem;

namespace {

// A resource tree over a directory of its own; only reads bytes.
class DirectorySection : public DataSection {
public:
    explicit DirectorySection(fs::path path, int* reads) : path_(std::move(path)), reads_(reads) {}

    int countChildren() override { return 0; }
    DataSectionPtr openChild(int) override { return nullptr; }
    DataSectionPtr newSection(std::string, DataSectionCreator*) override { return nullptr; }
    DataSectionPtr findChild(std::string_view tag, DataSectionCreator*) override
    {
        const fs::path child = path_ / tag;
        return fs::exists(child) ? DataSectionPtr(new DirectorySection(child, reads_)) : nullptr;
    }
    void delChild(DataSectionPtr) override {}
    void delChild(std::string_view) override {}
    void delChildren() override {}
    std::string sectionName() const override { return path_.filename().string(); }
    uint64_t sizeInBytes() const override { return 0; }
    bool save(std::string_view) override { return false; }

    BinaryPtr asBinary() override
    {
        ++*reads_;
        std::ifstream in(path_, std::ios::binary);
        if (!in)
            return nullptr;
        const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
        return BinaryPtr(new BinaryBlock(bytes.data(), bytes.size()));
    }

private:
    fs::path path_;
    int* reads_;
};

std::vector<std::string> listDirectory(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/translator_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Not the tree's folder: catalogue paths are found again by their "texts" component.
        Locale::setResources({DataSectionPtr(new DirectorySection(root_, &reads_)),
                              [root = root_](std::string_view folder) { return listDirectory(root / folder); },
                              "/opt/seaclient/bin/"});
        Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v");
    }

    void TearDown() override
    {
        Logging::appLogger().removeSink(sink_);
        Locale::internal::resetTranslator();
        Locale::setResources({});
        fs::remove_all(root_);
    }

    // Compiles a catalogue with msgfmt into texts/<locale>/LC_MESSAGES/<name>.mo.
    void catalogue(const std::string& locale, const std::string& name, const std::string& body,
                   const std::string& pluralForms = "nplurals=2; plural=(n != 1);")
    {
        const fs::path folder = root_ / "texts" / locale / "LC_MESSAGES";
        fs::create_directories(folder);
        const fs::path po = root_ / (name + ".po");
        std::ofstream(po) << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          << "\"Plural-Forms: " << pluralForms << "\\n\"\n\n"
                          << body;
        const std::string command = "msgfmt -o '" + (folder / (name + ".mo")).string() + "' '" + po.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static std::string entry(const std::string& id, const std::string& text)
    {
        return "msgid \"" + id + "\"\nmsgstr \"" + text + "\"\n\n";
    }

    std::string logged() { return sink_->lines(); }

    fs::path root_;
    int reads_ = 0;
    std::shared_ptr<Logging::testing::CaptureSink> sink_ = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(TranslatorTest, KeysAreLookedUpInCapitalsAndOtherTextsPassThrough)
{
    catalogue("en", "main", entry("IDS_ABC", "Alpha") + entry("PLAIN", "Plain"));
    Locale::initGettext("en", "texts", "main");

    EXPECT_STREQ(Locale::translate("IDS_abc"), "Alpha");
    EXPECT_STREQ(Locale::translate("IDS_ABC"), "Alpha");
    const char* plain = "PLAIN";
    EXPECT_EQ(Locale::translate(plain), plain);
    const char* lower = "ids_abc";
    EXPECT_EQ(Locale::translate(lower), lower);
    const char* unknown = "IDS_unknown";
    EXPECT_EQ(Locale::translate(unknown), unknown); // unchanged, in its own case
    EXPECT_EQ(logged(), "");
}

TEST_F(TranslatorTest, FurtherDomainsOverrideInListingOrder)
{
    catalogue("en", "main", entry("IDS_A", "main a") + entry("IDS_B", "main b") + entry("IDS_C", "main c"));
    catalogue("en", "extra1", entry("IDS_A", "extra1 a") + entry("IDS_B", "extra1 b") + entry("IDS_C", "extra1 c"));
    catalogue("en", "extra2", entry("IDS_B", "extra2 b") + entry("IDS_C", "IDS_NOT_A_TEXT"));
    Locale::initGettext("en", "texts", "main");

    EXPECT_EQ(Locale::extraDomains(), (std::vector<std::string>{"extra1", "extra2"}));
    EXPECT_STREQ(Locale::translate("IDS_A"), "extra1 a");
    EXPECT_STREQ(Locale::translate("IDS_B"), "extra2 b");
    EXPECT_STREQ(Locale::translate("IDS_C"), "extra1 c");
}

TEST_F(TranslatorTest, OnlyLowerCaseMoFilesBesideTheMainDomainAreFurtherDomains)
{
    catalogue("en", "main", entry("IDS_A", "a"));
    catalogue("en", "extra", entry("IDS_A", "extra a"));
    const fs::path folder = root_ / "texts/en/LC_MESSAGES";
    fs::copy_file(folder / "extra.mo", folder / "CAPS.MO");
    fs::copy_file(folder / "extra.mo", folder / "notes.txt");
    fs::copy_file(folder / "extra.mo", folder / "archive.mo.bak");
    Locale::initGettext("en", "texts", "main");
    EXPECT_EQ(Locale::extraDomains(), (std::vector<std::string>{"extra"}));
}

TEST_F(TranslatorTest, KeyLengthLimit)
{
    const std::string key127 = "IDS_" + std::string(123, 'K');
    const std::string key128 = key127 + "K";
    catalogue("en", "main", entry(key127, "long") + entry(key128, "too long"));
    Locale::initGettext("en", "texts", "main");

    EXPECT_STREQ(Locale::translate(key127.c_str()), "long");
    EXPECT_EQ(Locale::translate(key128.c_str()), key128.c_str());
    EXPECT_EQ(Locale::translatePlural(key128.c_str(), 2), key128.c_str());
    const std::string line = "Can't translate '" + key128 + "' key: must be less than 128 symbols\n";
    EXPECT_EQ(logged(), line + line);
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].category, "Translator");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
}

TEST_F(TranslatorTest, MissingCatalogueIsReportedOnceAndTranslatesNothing)
{
    Locale::initGettext("de", "texts", "x");
    const char* key = "IDS_A";
    EXPECT_EQ(Locale::translate(key), key);
    EXPECT_EQ(Locale::translate(key), key);
    EXPECT_EQ(logged(), "Could not find file texts/de/LC_MESSAGES/x.mo for gettext\n");
}

TEST_F(TranslatorTest, UnreadableCatalogueTranslatesNothingAndDoesNotStopTheOthers)
{
    catalogue("en", "main", entry("IDS_A", "a"));
    const fs::path folder = root_ / "texts/en/LC_MESSAGES";
    std::ofstream(folder / "broken.mo") << "not a catalogue";
    Locale::initGettext("en", "texts", "main");
    EXPECT_STREQ(Locale::translate("IDS_A"), "a");
    EXPECT_NE(logged().find("Could not read the catalogue of domain 'broken' for 'en'"), std::string::npos);
}

TEST_F(TranslatorTest, PluralFormsFollowTheCataloguesRule)
{
    const std::string russian =
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    const auto plural = [](const std::string& id, const std::string& prefix) {
        return "msgid \"" + id + "\"\nmsgid_plural \"" + id + "\"\nmsgstr[0] \"" + prefix + " one\"\nmsgstr[1] \"" +
               prefix + " few\"\nmsgstr[2] \"" + prefix + " many\"\n\n";
    };
    catalogue("ru", "main", plural("IDS_SHIP", "main"), russian);
    catalogue("ru", "more", plural("IDS_GUN", "more"), russian);
    Locale::initGettext("ru", "texts", "main");

    const struct {
        uint32_t n;
        const char* form;
    } cases[] = {{1, "one"},  {2, "few"},           {5, "many"},         {11, "many"},
                 {21, "one"}, {4000000001u, "one"}, {4000000002u, "few"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(Locale::translatePlural("IDS_ship", c.n)), std::string("main ") + c.form) << c.n;
        EXPECT_EQ(std::string(Locale::translatePlural("IDS_gun", c.n)), std::string("more ") + c.form) << c.n;
    }
    const char* unknown = "IDS_none";
    EXPECT_EQ(Locale::translatePlural(unknown, 5), unknown);
}

TEST_F(TranslatorTest, LocaleNamesStayPlainNamesBeforeTheyReachPaths)
{
    catalogue("en", "main", entry("IDS_A", "english"));
    catalogue("pt_BR", "main", entry("IDS_A", "brasileiro"));
    catalogue("zh-TW", "main", entry("IDS_A", "taiwan"));
    Locale::initGettext("../../../etc", "texts", "main");
    EXPECT_EQ(Locale::currentLocale(), "");
    Locale::initGettext("en", "texts", "main");
    EXPECT_STREQ(Locale::translate("IDS_A"), "english");

    for (const char* bad : {"../en", "en/../../x", "en\\x", "e n", "", "abcdefghijklmnop"}) {
        EXPECT_FALSE(Locale::setCurrentLocale(bad)) << bad;
        EXPECT_EQ(Locale::currentLocale(), "en");
    }
    EXPECT_NE(logged().find("Refusing locale name '../en'"), std::string::npos);
    EXPECT_TRUE(Locale::setCurrentLocale("pt_BR"));
    EXPECT_STREQ(Locale::translate("IDS_A"), "brasileiro");
    EXPECT_TRUE(Locale::setCurrentLocale("zh-TW"));
    EXPECT_STREQ(Locale::translate("IDS_A"), "taiwan");
    EXPECT_TRUE(Locale::setCurrentLocale("en"));
    EXPECT_STREQ(Locale::translate("IDS_A"), "english");
}

TEST_F(TranslatorTest, TooLongNamesLeaveEverythingUnset)
{
    catalogue("en", "main", entry("IDS_A", "a"));
    Locale::initGettext("abcdefghijklmnop", "texts", "main");
    Locale::initGettext("en", "texts", "abcdefghijklmnop");
    EXPECT_EQ(Locale::currentLocale(), "");
    EXPECT_EQ(logged(), "");
    EXPECT_EQ(reads_, 0);
}

TEST_F(TranslatorTest, FileHookReadsTheResourceFromItsTextsComponent)
{
    catalogue("en", "main", entry("IDS_A", "a"));
    const std::vector<char> bytes = Locale::provideGettextWithFile("/opt/x/./res/../texts/en/LC_MESSAGES/main.mo");
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(Locale::provideGettextWithFile("/opt/x/en/main.mo").empty());
    EXPECT_EQ(logged(), "Could not find file /opt/x/en/main.mo for gettext\n");
}

} // namespace
