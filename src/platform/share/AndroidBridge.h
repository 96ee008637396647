#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// An object on the Android side, held by the bridge; an empty one stands for null.
struct AndroidObject {
    std::uint64_t handle = 0;
    explicit operator bool() const { return handle != 0; }
};

/// An argument of a call across the bridge: a text or an object.
using AndroidArg = std::variant<std::string, AndroidObject>;

/// The engine's bridge to the Android side of a phone build: create objects of named classes,
/// read static fields, call methods, reach the current activity. Off the device the bridge is
/// a stand-in that does nothing; code that builds Android objects asks `OnDevice` first.
class AndroidBridge {
public:
    /// The engine's activity class, whose static field kCurrentActivityField is the running
    /// activity.
    static constexpr const char* kPlayerActivityClass = "org.corvella.engine.PlayerActivity";
    static constexpr const char* kCurrentActivityField = "currentActivity";

    AndroidBridge() = default;
    AndroidBridge(const AndroidBridge&) = delete;
    AndroidBridge& operator=(const AndroidBridge&) = delete;
    virtual ~AndroidBridge() = default;

    /// True when the game runs on an Android device, with a bridge to it.
    static bool OnDevice();
    /// The bridge in use: the device's, or the desktop stand-in.
    static AndroidBridge& Current();
    /// Puts a device bridge in use (a phone build at start-up); null goes back to the stand-in.
    static void Use(AndroidBridge* deviceBridge);

    /// A new object of `className`, made with no constructor arguments.
    virtual AndroidObject NewObject(std::string_view className) = 0;
    virtual std::string GetStaticString(std::string_view className, std::string_view field) = 0;
    virtual AndroidObject GetStaticObject(std::string_view className, std::string_view field) = 0;
    /// Calls a static method of `className` that returns an object.
    virtual AndroidObject CallStaticObject(std::string_view className, std::string_view method,
                                           const std::vector<AndroidArg>& args) = 0;
    /// Calls a method of `target`, ignoring what it returns.
    virtual void Call(AndroidObject target, std::string_view method, const std::vector<AndroidArg>& args) = 0;

    /// The running activity: the static field kCurrentActivityField of kPlayerActivityClass.
    AndroidObject CurrentActivity() { return GetStaticObject(kPlayerActivityClass, kCurrentActivityField); }
};
