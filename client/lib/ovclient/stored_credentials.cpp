#include "ovclient/stored_credentials.h"

#include <algorithm>
#include <cstdlib>

namespace OV {
namespace {

constexpr const char* kActiveServer = "net_credentials/active_server";
constexpr const char* kName = "net_credentials/base/name";
constexpr const char* kToken = "net_credentials/base/token";
constexpr const char* kRecent = "net_credentials/recent";

// The installation's key file and its cipher do not exist on this platform
// yet: nothing can be enciphered or read back, so names are stored and read
// as empty texts.
class UnavailableCipher final : public CredentialCipher {
public:
    std::optional<std::string> encipher(const std::string&) override { return std::nullopt; }
    std::optional<std::string> decipher(const std::string&) override { return std::nullopt; }
};

std::unique_ptr<CredentialCipher>& credentialCipher()
{
    static std::unique_ptr<CredentialCipher> cipher;
    return cipher;
}

} // namespace

void installCredentialCipher(std::unique_ptr<CredentialCipher> cipher)
{
    credentialCipher() = std::move(cipher);
}

StoredCredentials::StoredCredentials(LocalPreferences& preferences) : preferences_(preferences)
{
    if (!credentialCipher()) {
        credentialCipher() = std::make_unique<UnavailableCipher>();
    }
    root_ = preferences_.root;
    if (!root_) {
        return;
    }
    activeServer_ = root_->readString(kActiveServer);
    name_ = decipherName(root_->readString(kName));
    readTokenPlaceholder();
    readRecent();
}

StoredCredentials::~StoredCredentials()
{
    preferences_.save();
}

void StoredCredentials::setActiveServer(const std::string& server)
{
    if (server == activeServer_ || !root_) {
        return;
    }
    if (DataSectionPtr section = root_->openSection(kActiveServer, true)) {
        section->setString(server);
    }
    activeServer_ = server;
    dirty_ = true;
}

void StoredCredentials::setName(const std::string& name)
{
    if (name == name_) {
        return;
    }
    if (root_) {
        if (DataSectionPtr section = root_->openSection(kName, true)) {
            section->setString(encipherName(name));
        }
    }
    addRecent(name);
    writeRecent();
    name_ = name;
    dirty_ = true;
}

std::string StoredCredentials::encipherName(const std::string& name) const
{
    return credentialCipher()->encipher(name).value_or(std::string());
}

std::string StoredCredentials::decipherName(const std::string& stored) const
{
    return credentialCipher()->decipher(stored).value_or(std::string());
}

void StoredCredentials::readTokenPlaceholder()
{
    const std::string token = root_->readString(kToken);
    const size_t colon = token.find(':');
    if (colon == std::string::npos) {
        return;
    }
    // A count as atoi reads it; a negative one shows nothing and a large
    // one no more than the password box holds.
    const int count = std::atoi(token.substr(0, colon).c_str());
    tokenPlaceholder_.assign(static_cast<size_t>(std::clamp(count, 0, kMaxTokenPlaceholder)), 'A');
}

void StoredCredentials::readRecent()
{
    const DataSectionPtr recent = root_->openSection(kRecent);
    if (!recent) {
        return;
    }
    const int count = recent->countChildren();
    for (int i = 0; i < count; ++i) {
        const DataSectionPtr child = recent->openChild(i);
        if (child && child->sectionName() == "name") {
            recent_.push_back(decipherName(child->asString()));
        }
    }
}

void StoredCredentials::addRecent(const std::string& name)
{
    const auto found = std::find(recent_.begin(), recent_.end(), name);
    if (found == recent_.begin() && !recent_.empty()) {
        return;
    }
    if (found != recent_.end()) {
        recent_.erase(found);
    }
    recent_.insert(recent_.begin(), name);
    if (recent_.size() > kRecentNames) {
        recent_.resize(kRecentNames);
    }
}

void StoredCredentials::writeRecent()
{
    if (!root_) {
        return;
    }
    const DataSectionPtr recent = root_->openSection("net_credentials", true)->openSection("recent", true);
    recent->delChildren();
    for (const std::string& name : recent_) {
        recent->newSection("name")->setString(encipherName(name));
    }
}

} // namespace OV
