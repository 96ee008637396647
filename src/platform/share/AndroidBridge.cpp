/*
 * Routes bridge access through one unowned pointer: while it is null, `Current` hands out a
 * function-local static that does nothing.
 */
#include "platform/share/AndroidBridge.h"

#include "platform/share/DesktopAndroidBridge.h"

namespace {
AndroidBridge* deviceBridge = nullptr;
}

bool AndroidBridge::OnDevice() {
    return deviceBridge != nullptr;
}

AndroidBridge& AndroidBridge::Current() {
    static DesktopAndroidBridge standIn;
    return deviceBridge != nullptr ? *deviceBridge : standIn;
}

void AndroidBridge::Use(AndroidBridge* bridge) {
    deviceBridge = bridge;
}
