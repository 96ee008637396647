#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

/// Values by name, held in the object itself while there are few (a renderer's block holds
/// one or two short names), so setting and copying them does not allocate.
template <class T>
class NamedValues {
public:
    T* Find(std::string_view name) {
        for (std::size_t i = 0; i < count; ++i)
            if (inlined[i].name == name) return &inlined[i].value;
        for (Entry& e : more)
            if (e.name == name) return &e.value;
        return nullptr;
    }
    const T* Find(std::string_view name) const { return const_cast<NamedValues*>(this)->Find(name); }
    void Set(std::string_view name, T value) {
        if (T* found = Find(name)) {
            *found = value;
        } else if (count < kInline) {
            inlined[count].name.assign(name);
            inlined[count].value = value;
            ++count;
        } else {
            more.push_back({std::string(name), value});
        }
    }
    bool Empty() const { return count == 0; }
    void Clear() {
        count = 0;
        more.clear();
    }

private:
    struct Entry {
        std::string name;
        T value{};
    };
    static constexpr std::size_t kInline = 4;
    std::array<Entry, kInline> inlined{};
    std::size_t count = 0;
    std::vector<Entry> more;  // beyond the first few
};

/// Named float and colour properties, as a material holds them and as a renderer overrides
/// them for itself.
class MaterialProperties {
public:
    void SetFloat(std::string_view name, float value) { floats.Set(name, value); }
    void SetColor(std::string_view name, Color value) { colors.Set(name, value); }
    bool HasFloat(std::string_view name) const { return floats.Find(name) != nullptr; }
    bool HasColor(std::string_view name) const { return colors.Find(name) != nullptr; }
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Color GetColor(std::string_view name, Color fallback = {}) const;
    bool IsEmpty() const { return floats.Empty() && colors.Empty(); }
    void Clear();

private:
    NamedValues<float> floats;
    NamedValues<Color> colors;
};

/// Per-renderer overrides of a shared material's properties.
class MaterialPropertyBlock final : public MaterialProperties {};

/// How a sprite is drawn: a name, the drawing it selects and default property values. One
/// material is shared by every renderer that uses it; renderers differ through their blocks.
class Material final : public MaterialProperties {
public:
    enum class Shader {
        Sprite,   ///< the sprite in its colour
        Outline,  ///< the sprite with an outline of "_OutlineSize" in "_OutlineColor" around it
    };

    Material(std::string materialName, Shader drawing) : name(std::move(materialName)), shader(drawing) {}
    const std::string& Name() const { return name; }
    Shader GetShader() const { return shader; }

private:
    std::string name;
    Shader shader;
};

/// The game's materials, found by resource name.
namespace Materials {
inline constexpr std::string_view kSpriteDefault = "Sprites-Default";
/// Its "_OutlineSize" is the outline's width in fiftieths of a world unit (1 = 0.02 units,
/// about 2 pixels on a 540 × 960 picture with the camera's size 5); default 1, white.
inline constexpr std::string_view kSpriteOutline = "Sprite-Outline";
inline constexpr std::string_view kOutlineSize = "_OutlineSize";
inline constexpr std::string_view kOutlineColor = "_OutlineColor";
/// World units per unit of "_OutlineSize".
inline constexpr float kOutlineUnit = 0.02f;

/// The shared material of that name (the same object every time), or null for a name that
/// is not one of the names above.
Material* Find(std::string_view name);
/// The plain sprite material.
Material& Default();
}  // namespace Materials
