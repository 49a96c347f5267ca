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
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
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

    std::shared_ptr<Targets::IGetGameLanguageTarget> m_target;
};

// The game center's own language.
class GetZUCLanguage final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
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

    std::shared_ptr<Targets::IGetZUCLanguageTarget> m_target;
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
    KeyedValueCommand(std::u16string gameFolder, std::string key)
        : gameFolder(std::move(gameFolder)), key(std::move(key))
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), gameFolder, key, data.value, data.status);
    }

    std::u16string gameFolder;
    std::string key;
    Data data;
};

struct OptionKey {};
struct AttributeKey {};

class GetAuthenticationOption final : public KeyedValueCommand<OptionKey> {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    using KeyedValueCommand::KeyedValueCommand;
    const std::string& optionKey() const { return key; }

    std::shared_ptr<Targets::IGetAuthenticationOptionTarget> m_target;
};

class GetAccountAttribute final : public KeyedValueCommand<AttributeKey> {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    using KeyedValueCommand::KeyedValueCommand;
    const std::string& attributeKey() const { return key; }

    std::shared_ptr<Targets::IGetAccountAttributeTarget> m_target;
};

// Whether the game center allows logging in for the game.
class CheckLoginIsEnabled final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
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

    std::shared_ptr<Targets::ICheckLoginIsEnabledTarget> m_target;
};

// Asks the game center to complete an incomplete account.
class CompleteAccount final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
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

    std::shared_ptr<Targets::ICompleteAccountTarget> m_target;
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
