/*
 * Keeps the enabled cameras in a list, picks Camera::main from it, and converts between picture
 * pixels and world units. The scale follows from the picture's height alone; a wider picture shows
 * more world.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/GameObject.h"
#include "platform/video/Screen.h"

Camera* Camera::main = nullptr;

namespace {
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
    if (main == nullptr) main = this;
}

void Camera::OnDisable() {
    auto& cams = EnabledCameras();
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
    // The list is in order of enabling, so the camera enabled longest takes over.
    if (main == this) main = cams.empty() ? nullptr : cams.front();
}

float Camera::PixelsPerUnit() const {
    // A height of 960 with size 5 gives 96 pixels per unit; the floor keeps a zero or negative
    // size from reaching the division.
    return static_cast<float>(Screen::height()) / (2.0f * std::max(orthographicSize, 1e-4f));
}

Vec2 Camera::ViewSize() const {
    const float h = 2.0f * orthographicSize;
    return {h * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()), h};
}

WorldView Camera::View() const {
    WorldView v;
    v.camera = gameObject->Position().XY();
    v.pixelsPerUnit = PixelsPerUnit();
    v.pictureWidth = static_cast<float>(Screen::width());
    v.pictureHeight = static_cast<float>(Screen::height());
    return v;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPx) const {
    const Vec3 c = gameObject->Position();
    const float ppu = PixelsPerUnit();
    // On a 540 × 960 picture with size 5, pixel (270, 0) lies 5 units above the camera: (480 - 0)
    // / 96.
    return {c.x + (screenPx.x - static_cast<float>(Screen::width()) * 0.5f) / ppu,
            c.y + (static_cast<float>(Screen::height()) * 0.5f - screenPx.y) / ppu, c.z + screenPx.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const WorldView v = View();
    const Vec2 p = v.ToScreen(world);
    return {p.x, p.y, world.z - gameObject->Position().z};
}
