#pragma once
// The customer window as the "bizerba" channel and the shutdown see it. Until the window exists,
// UnavailableSecondScreen stands in: every channel method reports that it is not available,
// which the channel answers as not-implemented (a success would claim a window that is not there).

#include <engine/value.h>

class SecondScreen
{
public:
    virtual ~SecondScreen() = default;
    // Each gives false when the customer window is not available on this machine.
    virtual bool GetSecondScreenConfig(engine::Value *config) = 0;
    virtual bool SetSecondScreenConfig(const engine::Value &arguments) = 0;
    virtual bool ApplySecondScreen(bool bizerbaMode) = 0;
    virtual bool SwitchToVideo() = 0;
    virtual bool SwitchToConsumidos(const engine::Value &payload) = 0;
    // At exit, after the message loop.
    virtual void CloseSecondScreen() = 0;
};

class UnavailableSecondScreen final : public SecondScreen
{
public:
    bool GetSecondScreenConfig(engine::Value *) override { return false; }
    bool SetSecondScreenConfig(const engine::Value &) override { return false; }
    bool ApplySecondScreen(bool) override { return false; }
    bool SwitchToVideo() override { return false; }
    bool SwitchToConsumidos(const engine::Value &) override { return false; }
    void CloseSecondScreen() override {}
};
