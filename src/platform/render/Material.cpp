#include "platform/render/Material.h"

void MaterialProperties::SetFloat(std::string_view name, float value) {
    auto it = floats.find(name);
    if (it != floats.end()) {
        it->second = value;
    } else {
        floats.emplace(std::string(name), value);
    }
}

void MaterialProperties::SetColor(std::string_view name, Color value) {
    auto it = colors.find(name);
    if (it != colors.end()) {
        it->second = value;
    } else {
        colors.emplace(std::string(name), value);
    }
}

float MaterialProperties::GetFloat(std::string_view name, float fallback) const {
    auto it = floats.find(name);
    return it != floats.end() ? it->second : fallback;
}

Color MaterialProperties::GetColor(std::string_view name, Color fallback) const {
    auto it = colors.find(name);
    return it != colors.end() ? it->second : fallback;
}

void MaterialProperties::Clear() {
    floats.clear();
    colors.clear();
}

namespace Materials {

Material& Default() {
    static Material material(std::string(kSpriteDefault), Material::Shader::Sprite);
    return material;
}

Material* Find(std::string_view name) {
    if (name == kSpriteDefault) return &Default();
    if (name == kSpriteOutline) {
        static Material outline = [] {
            Material m(std::string(kSpriteOutline), Material::Shader::Outline);
            m.SetFloat(kOutlineSize, 1.0f);
            m.SetColor(kOutlineColor, Color::White());
            return m;
        }();
        return &outline;
    }
    return nullptr;
}

}  // namespace Materials
