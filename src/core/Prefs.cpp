/*
 * Forwards stored integers to a store chosen anew on each call, so values written before the
 * engine has a store stay in the memory one and are not carried over.
 */
#include "core/Prefs.h"

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"

namespace {
KeyValueStore& ActiveStore() {
    static KeyValueStore memoryOnly;
    if (Engine::HasCurrent()) {
        if (KeyValueStore* s = Engine::Current().Store()) return *s;
    }
    return memoryOnly;
}
}  // namespace

namespace Prefs {
std::int32_t GetInt(std::string_view key, std::int32_t fallback) {
    return ActiveStore().GetInt(key, fallback);
}
void SetInt(std::string_view key, std::int32_t value) {
    ActiveStore().SetInt(key, value);
}
bool HasKey(std::string_view key) {
    return ActiveStore().HasKey(key);
}
}  // namespace Prefs
