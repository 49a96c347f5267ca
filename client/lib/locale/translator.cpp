#include "locale/translator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <mutex>

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "locale/internal/translator_state.h"
#include "locale/resource_access.h"

namespace Locale {

namespace {

constexpr std::string_view keyPrefix = "IDS_";
constexpr const char* logCategory = "Translator";

using MessageFormat = boost::locale::message_format<char>;

// One domain's catalogue for one locale; without a facet the catalogue was
// missing or unreadable and translates nothing.
struct Catalogue {
    std::locale holder;
    const MessageFormat* messages = nullptr;
    int domainId = 0;
};

// The catalogues of one locale: the main domain first, then the further
// domains in their order. Loaded on first use, kept until exit.
struct LocaleCatalogues {
    std::vector<std::unique_ptr<Catalogue>> byDomain;
};

struct TranslatorState {
    std::mutex mutex;
    Resources resources;
    std::string currentLocale;
    std::string mainDomain;
    std::string catalogueFolder;
    std::vector<std::string> extraDomains;
    std::map<std::string, LocaleCatalogues, std::less<>> catalogues;
};

TranslatorState& state()
{
    static TranslatorState* instance = new TranslatorState;
    return *instance;
}

bool isPlainName(std::string_view name)
{
    return !name.empty() && name.size() < nameLimit && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

bool startsWithPrefix(const char* text)
{
    return std::strncmp(text, keyPrefix.data(), keyPrefix.size()) == 0;
}

std::string_view extensionOf(std::string_view entry)
{
    const size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || entry.find_first_of("/\\", dot) != std::string_view::npos)
        return {};
    return entry.substr(dot + 1);
}

std::string_view stemOf(std::string_view entry)
{
    const size_t slash = entry.find_last_of("/\\");
    const std::string_view fileName = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
    return fileName.substr(0, fileName.rfind('.'));
}

// Catalogue paths are built below the catalogue folder; the resource path is
// what follows the program's folder, from the last "texts" component on.
std::vector<char> readCatalogueFile(const DataSectionPtr& root, const std::string& path)
{
    const std::string normalised = OVUtil::normalisePath(path);
    const size_t texts = normalised.rfind("texts");
    const std::string resourcePath = texts == std::string::npos ? normalised : normalised.substr(texts);

    const BinaryPtr block = texts != std::string::npos && root ? root->readBinary(resourcePath) : BinaryPtr();
    if (!block || block->length() == 0) {
        OV_LOG(Logging::Level::Error, logCategory, "Could not find file {} for gettext\n", resourcePath);
        return {};
    }
    const char* bytes = static_cast<const char*>(block->data());
    return std::vector<char>(bytes, bytes + block->length());
}

std::unique_ptr<Catalogue> loadCatalogue(const TranslatorState& s, const std::string& locale, const std::string& domain)
{
    boost::locale::gnu_gettext::messages_info info;
    // The whole locale name is the catalogue folder's name: no country or
    // variant fallbacks are searched.
    info.language = locale;
    info.encoding = "UTF-8";
    info.paths.push_back(s.catalogueFolder);
    info.domains.emplace_back(domain);
    info.callback = [root = s.resources.root](const std::string& path, const std::string&) {
        return readCatalogueFile(root, path);
    };

    auto catalogue = std::make_unique<Catalogue>();
    try {
        MessageFormat* facet = boost::locale::gnu_gettext::create_messages_facet<char>(info);
        catalogue->holder = std::locale(std::locale::classic(), facet);
        catalogue->messages = &std::use_facet<MessageFormat>(catalogue->holder);
        catalogue->domainId = catalogue->messages->domain(domain);
    } catch (const std::exception& e) {
        OV_LOG(Logging::Level::Error, logCategory, "Could not read the catalogue of domain '{}' for '{}': {}\n", domain,
               locale, e.what());
        catalogue->messages = nullptr;
    }
    return catalogue;
}

// The catalogues of the current locale, loading each on first use.
LocaleCatalogues& currentCatalogues(TranslatorState& s)
{
    auto it = s.catalogues.find(s.currentLocale);
    if (it == s.catalogues.end())
        it = s.catalogues.emplace(s.currentLocale, LocaleCatalogues{}).first;
    LocaleCatalogues& set = it->second;
    const size_t domainCount = 1 + s.extraDomains.size();
    while (set.byDomain.size() < domainCount) {
        const size_t index = set.byDomain.size();
        set.byDomain.push_back(
            loadCatalogue(s, s.currentLocale, index == 0 ? s.mainDomain : s.extraDomains[index - 1]));
    }
    return set;
}

// Plural rules look at small values and at the last decimal digits; counts
// beyond int keep those digits and stay large.
int pluralCount(uint32_t n)
{
    if (n <= static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return static_cast<int>(n);
    return static_cast<int>(1000000000u + n % 1000000000u);
}

const char* lookUp(const Catalogue& catalogue, const char* id, const uint32_t* count)
{
    if (!catalogue.messages)
        return nullptr;
    return count ? catalogue.messages->get(catalogue.domainId, nullptr, id, pluralCount(*count))
                 : catalogue.messages->get(catalogue.domainId, nullptr, id);
}

const char* translateKey(const char* key, const uint32_t* count)
{
    if (!startsWithPrefix(key))
        return key;
    const size_t length = std::strlen(key);
    if (length >= keyLimit) {
        OV_LOG(Logging::Level::Error, logCategory, "Can't translate '{}' key: must be less than {} symbols\n", key,
               keyLimit);
        return key;
    }
    char id[keyLimit] = {};
    std::transform(key, key + length, id,
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });

    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    const LocaleCatalogues& catalogues = currentCatalogues(s);
    const char* result = lookUp(*catalogues.byDomain[0], id, count);
    // A further domain's text counts only when it is a real translation.
    for (size_t i = 1; i < catalogues.byDomain.size(); ++i) {
        const char* text = lookUp(*catalogues.byDomain[i], id, count);
        if (text && !startsWithPrefix(text))
            result = text;
    }
    return result ? result : key;
}

} // namespace

void setResources(Resources resources)
{
    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    s.resources = std::move(resources);
}

void initGettext(const char* locale, const char* textPath, const char* domain)
{
    if (std::strlen(locale) >= nameLimit || std::strlen(domain) >= nameLimit)
        return;
    if (!isPlainName(locale)) {
        OV_LOG(Logging::Level::Error, logCategory, "Refusing locale name '{}': only letters, '_' and '-' are allowed\n",
               locale);
        return;
    }

    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    s.currentLocale = locale;
    s.mainDomain = domain;
    s.catalogueFolder = s.resources.applicationFolder + textPath;

    const std::vector<std::string> entries =
        s.resources.readDirectory ? s.resources.readDirectory("texts/" + s.currentLocale + "/LC_MESSAGES")
                                  : std::vector<std::string>{};
    for (const std::string& entry : entries) {
        if (extensionOf(entry) != "mo")
            continue;
        const std::string_view stem = stemOf(entry);
        if (stem == s.mainDomain)
            continue;
        s.extraDomains.emplace_back(stem);
    }
}

const char* translate(const char* key)
{
    return translateKey(key, nullptr);
}

const char* translatePlural(const char* key, uint32_t n)
{
    return translateKey(key, &n);
}

std::string currentLocale()
{
    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    return s.currentLocale;
}

bool setCurrentLocale(std::string_view locale)
{
    if (!isPlainName(locale)) {
        OV_LOG(Logging::Level::Error, logCategory, "Refusing locale name '{}': only letters, '_' and '-' are allowed\n",
               locale);
        return false;
    }
    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    s.currentLocale = locale;
    return true;
}

std::vector<std::string> extraDomains()
{
    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    return s.extraDomains;
}

std::vector<char> provideGettextWithFile(const std::string& path)
{
    DataSectionPtr root;
    {
        TranslatorState& s = state();
        std::lock_guard lock(s.mutex);
        root = s.resources.root;
    }
    return readCatalogueFile(root, path);
}

namespace internal {

void resetTranslator()
{
    TranslatorState& s = state();
    std::lock_guard lock(s.mutex);
    s.currentLocale.clear();
    s.mainDomain.clear();
    s.catalogueFolder.clear();
    s.extraDomains.clear();
    s.catalogues.clear();
}

} // namespace internal

} // namespace Locale
