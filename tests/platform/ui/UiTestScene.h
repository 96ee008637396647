#pragma once

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/Video.h"

/// An engine with headless video of a chosen size, input, and helpers to build UI.
struct UiTestScene {
    Engine engine;
    InputSystem* input = nullptr;

    explicit UiTestScene(int width = 540, int height = 960) {
        std::string error;
        VideoConfig config;
        config.headless = true;
        config.width = width;
        config.height = height;
        auto video = CreateVideo(config, &error);
        if (video) engine.AddSystem(std::move(video));
        input = &InputSystem::Of(engine);
    }

    Scene& scene() { return engine.CurrentScene(); }

    GameObject& AddCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject& o = scene().CreateObject(name);
        o.AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }

    /// A child with a RectTransform anchored at one point of its parent.
    static GameObject& AddRect(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size,
                               Vec2 position = {}) {
        GameObject& o = parent.GetScene().CreateObject(name, &parent);
        o.AddComponent<RectTransform>()->Anchor(anchor, size, position);
        return o;
    }

    /// A centred button with an image, counting its clicks in `clicks`.
    static Button& AddButton(GameObject& parent, const std::string& name, Vec2 size, Vec2 position,
                             int& clicks) {
        GameObject& o = AddRect(parent, name, {0.5f, 0.5f}, size, position);
        o.AddComponent<Image>()->shape = SpriteShape::RoundedRect;
        Button* b = o.AddComponent<Button>();
        b->AddListener([&clicks] { ++clicks; });
        return *b;
    }

    void Frame() { engine.Frame(1.0 / 60); }

    /// Presses at a screen point in one frame and releases in the next.
    void Click(Vec2 px) {
        input->InjectTouchDown(px);
        input->InjectTouchUp();
        Frame();
        Frame();
    }
};
