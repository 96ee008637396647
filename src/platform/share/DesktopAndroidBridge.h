#pragma once

#include "platform/share/AndroidBridge.h"

/// The Android bridge of a desktop or headless run: there is no Android side, so every object
/// is null, every text empty and every call does nothing. Game code asks
/// `AndroidBridge::OnDevice()` first and so never calls it.
class DesktopAndroidBridge final : public AndroidBridge {
public:
    AndroidObject NewObject(std::string_view) override { return {}; }
    std::string GetStaticString(std::string_view, std::string_view) override { return {}; }
    AndroidObject GetStaticObject(std::string_view, std::string_view) override { return {}; }
    AndroidObject CallStaticObject(std::string_view, std::string_view,
                                   const std::vector<AndroidArg>&) override {
        return {};
    }
    void Call(AndroidObject, std::string_view, const std::vector<AndroidArg>&) override {}
};
