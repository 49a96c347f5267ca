#pragma once

#include "kpz_api/command.h"

// A cancellable command of the tests' own, registered as "Tests::Probe".
class ProbeCommand final : public Ipc::Command {
public:
    ProbeCommand() = default;
    explicit ProbeCommand(int32_t value) : value(value) {}

    bool isCancellable() const override { return true; }
    void execute(Ipc::Targets::ITargetProvider&) override {}
    std::u16string description() const override { return u"Probe"; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Ipc::Command>(this), value);
    }

    int32_t value = 0;
};
