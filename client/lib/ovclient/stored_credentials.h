#pragma once

// The login details of earlier runs, kept in the local preferences so the
// server selection can preset its login dialog: the server last chosen, the
// login name last used, the five most recent login names and the length of
// the stored token. Login names are stored only enciphered.
//
// A short-lived view: the server selection builds one each time it runs;
// destroying it saves the preferences.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovclient/local_preferences.h"

namespace OV {

// The process's cipher of stored login names.
class CredentialCipher {
public:
    virtual ~CredentialCipher() = default;
    // The stored text of a name; empty when it cannot be enciphered.
    virtual std::optional<std::string> encipher(const std::string& plain) = 0;
    // Empty when the text cannot be read (damaged, another key).
    virtual std::optional<std::string> decipher(const std::string& stored) = 0;
};

// The cipher the process uses; made by the first StoredCredentials unless
// one was installed (tests).
void installCredentialCipher(std::unique_ptr<CredentialCipher> cipher);

class StoredCredentials {
public:
    static constexpr size_t kRecentNames = 5;
    // The password box takes no more characters than this.
    static constexpr int kMaxTokenPlaceholder = 100;

    explicit StoredCredentials(LocalPreferences& preferences = LocalPreferences::instance());
    ~StoredCredentials();
    StoredCredentials(const StoredCredentials&) = delete;
    StoredCredentials& operator=(const StoredCredentials&) = delete;

    void setActiveServer(const std::string& server);
    void setName(const std::string& name);

    const std::string& activeServer() const { return activeServer_; }
    const std::string& name() const { return name_; }
    const std::string& tokenPlaceholder() const { return tokenPlaceholder_; }
    const std::vector<std::string>& recent() const { return recent_; }
    bool dirty() const { return dirty_; }

    std::string encipherName(const std::string& name) const;
    std::string decipherName(const std::string& stored) const;

private:
    void readTokenPlaceholder();
    void readRecent();
    void addRecent(const std::string& name);
    void writeRecent();

    LocalPreferences& preferences_;
    DataSectionPtr root_;
    std::string activeServer_;
    std::string name_;
    std::string tokenPlaceholder_;
    std::vector<std::string> recent_;
    bool dirty_ = false;
};

} // namespace OV
