#pragma once

class Painter;
class Scene;

/// Draws a scene: the main camera's background, the world's renderers in drawing order, then
/// the UI canvases.
namespace SceneDrawer {
void Draw(Scene& scene, Painter& painter);
}
