/*
 * Reads named properties with a fallback for missing names, and hands out the shared materials,
 * each built on first request.
 */
#include "platform/render/Material.h"

float MaterialProperties::GetFloat(std::string_view name, float fallback) const {
    // The pointer tells a stored 0 from a missing name.
    const float* v = floats.Find(name);
    return v != nullptr ? *v : fallback;
}

Color MaterialProperties::GetColor(std::string_view name, Color fallback) const {
    const Color* v = colors.Find(name);
    return v != nullptr ? *v : fallback;
}

void MaterialProperties::Clear() {
    floats.Clear();
    colors.Clear();
}

namespace Materials {

Material& Default() {
    static Material material(std::string(kSpriteDefault), Material::Shader::Sprite);
    return material;
}

Material* Find(std::string_view name) {
    if (name == kSpriteDefault) return &Default();
    if (name == kSpriteOutline) {
        // The lambda runs once, so later changes to this material's properties stay and show in
        // every renderer sharing it.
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
