#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kpz_api/command.h"
#include "kpz_api/hresult.h"
#include "kpz_api/kpz_api.h"

namespace Ipc::Commands {

// The game's language in the game center.
class GetGameLanguage final : public Command {
public:
    struct Data {
        std::u16string language;
        int32_t status = 0;
    };

    GetGameLanguage() = default;
    explicit GetGameLanguage(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), data.language, data.status, gameFolder);
    }

    Data data;
    std::u16string gameFolder;
};

// The game center's own language.
class GetZUCLanguage final : public Command {
public:
    struct Data {
        std::u16string language;
        int32_t status = 0;
    };

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), data.language, data.status);
    }

    Data data;
};

// A keyed text of the game center: an authentication option or an account
// attribute; Key tells the two apart.
template <class Key>
class KeyedValueCommand : public Command {
public:
    struct Data {
        std::u16string value;
        int32_t status = 0;
    };

    KeyedValueCommand() = default;
    KeyedValueCommand(std::u16string gameFolder, std::string key) : gameFolder(std::move(gameFolder)), key(std::move(key)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, key, data.value, data.status);
    }

    std::u16string gameFolder;
    std::string key;
    Data data;
};

struct OptionKey {
};
struct AttributeKey {
};

class GetAuthenticationOption final : public KeyedValueCommand<OptionKey> {
public:
    using KeyedValueCommand::KeyedValueCommand;
    const std::string& optionKey() const { return key; }
};

class GetAccountAttribute final : public KeyedValueCommand<AttributeKey> {
public:
    using KeyedValueCommand::KeyedValueCommand;
    const std::string& attributeKey() const { return key; }
};

// Whether the game center allows logging in for the game.
class CheckLoginIsEnabled final : public Command {
public:
    struct Data {
        bool enabled = false;
        int32_t status = 3;
    };

    CheckLoginIsEnabled() = default;
    explicit CheckLoginIsEnabled(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, data.enabled, data.status);
    }

    std::u16string gameFolder;
    Data data;
};

// Asks the game center to complete an incomplete account.
class CompleteAccount final : public Command {
public:
    enum class Result : int32_t {};

    CompleteAccount() = default;
    explicit CompleteAccount(std::u16string gameFolder) : gameFolder(std::move(gameFolder)) {}

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, result);
    }

    std::u16string gameFolder;
    Result result{};
};

// Reading the replies (see cmd_login_tokens.h for the common steps).
KPZResult readGameLanguage(HResult sent, std::unique_ptr<Command> reply, char16_t (&language)[8]);
KPZResult readZUCLanguage(HResult sent, std::unique_ptr<Command> reply, char16_t (&language)[8]);
KPZResult readAuthenticationOption(HResult sent, std::unique_ptr<Command> reply, char16_t (&value)[1024]);
KPZResult readAccountAttribute(HResult sent, std::unique_ptr<Command> reply, char16_t (&value)[1024]);
KPZResult readLoginIsEnabled(HResult sent, std::unique_ptr<Command> reply, int32_t& enabled);
// No reply: KPZ_E_CRITICAL.
KPZResult readCompleteAccount(HResult sent, std::unique_ptr<Command> reply);

} // namespace Ipc::Commands
