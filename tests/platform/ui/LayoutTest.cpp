#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {
void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}
}  // namespace

TEST(RectTransform, AnchorsLayOutAtTwoWindowSizes) {
    struct Case {
        int width, height;
        float scale;  // pixels per canvas unit
    };
    for (const Case c : {Case{540, 960, 0.5f}, Case{1080, 1080, 0.5625f}}) {
        SCOPED_TRACE(c.width);
        UiTestScene ui(c.width, c.height);
        GameObject& canvas = ui.AddCanvas("Canvas");
        EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height), s = c.scale;

        // Top right corner, 200 × 100 units, 20 units in from both edges.
        GameObject& corner = UiTestScene::AddRect(canvas, "Pause", {1, 1}, {200, 100}, {-20, -20});
        ExpectRect(corner.GetComponent<RectTransform>()->GetScreenRect(), w - 220 * s, 20 * s, 200 * s,
                   100 * s);

        // Stretched over the whole canvas, 40 units in.
        GameObject& panel = ui.scene().CreateObject("Panel", &canvas);
        panel.AddComponent<RectTransform>()->Stretch({0, 0}, {1, 1}, 40);
        ExpectRect(panel.GetComponent<RectTransform>()->GetScreenRect(), 40 * s, 40 * s, w - 80 * s,
                   h - 80 * s);

        // Bottom half of the panel; its centred child moved by its local position.
        GameObject& lower = ui.scene().CreateObject("Lower", &panel);
        lower.AddComponent<RectTransform>()->Stretch({0, 0}, {1, 0.5f});
        GameObject& label = UiTestScene::AddRect(lower, "Label", {0.5f, 0.5f}, {100, 50}, {0, 10});
        label.SetLocalPosition({-600, 0, 0});
        const float lowerCentreY = h - 40 * s - (h - 80 * s) / 4;
        ExpectRect(label.GetComponent<RectTransform>()->GetScreenRect(), w / 2 - 650 * s,
                   lowerCentreY - 35 * s, 100 * s, 50 * s);
    }
}

TEST(RectTransform, LocalScaleScalesAboutThePivotWithTheChildren) {
    UiTestScene ui;
    GameObject& canvas = ui.AddCanvas("Canvas");
    GameObject& content = UiTestScene::AddRect(canvas, "WindowContent", {0.5f, 0.5f}, {800, 600});
    GameObject& child = UiTestScene::AddRect(content, "Close", {1, 1}, {100, 100}, {-50, -50});
    content.SetLocalScale({0.5f, 0.5f, 1});
    // Content: 800 × 600 units at half the canvas scale of 0.5 → 200 × 150 px about the centre.
    ExpectRect(content.GetComponent<RectTransform>()->GetScreenRect(), 170, 405, 200, 150);
    // The child's corner comes along: its unscaled rect (in units) is 650..750 × 400..500 from
    // the content's bottom left, here shrunk by half towards the content's centre.
    ExpectRect(child.GetComponent<RectTransform>()->GetScreenRect(), 170 + 162.5f, 405 + 12.5f, 25, 25);

    // Tweening the content back to full size changes the layout with it.
    Tween::ScaleTo(content, {1, 1, 1}, TweenOptions(0.1f));
    for (int i = 0; i < 10; ++i) ui.Frame();
    ExpectRect(content.GetComponent<RectTransform>()->GetScreenRect(), 70, 330, 400, 300);
}

TEST(CanvasGroup, AlphaMultipliesDownTheTreeAndInactiveBranchesAreSkipped) {
    UiTestScene ui;
    GameObject& canvas = ui.AddCanvas("Canvas");
    GameObject& window = UiTestScene::AddRect(canvas, "Window", {0.5f, 0.5f}, {800, 800});
    window.AddComponent<CanvasGroup>()->alpha = 0.5f;
    window.AddComponent<Image>();
    GameObject& panel = UiTestScene::AddRect(window, "Panel", {0.5f, 0.5f}, {600, 600});
    panel.AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel.AddComponent<Image>();
    GameObject& hidden = UiTestScene::AddRect(panel, "Hidden", {0.5f, 0.5f}, {100, 100});
    hidden.AddComponent<Image>();
    hidden.SetActive(false);

    const std::vector<UiNode>& nodes = EventSystem::Current().BuildLayout();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].object, &window);
    EXPECT_FLOAT_EQ(nodes[0].draw.alpha, 0.5f);
    EXPECT_EQ(nodes[1].object, &panel);
    EXPECT_FLOAT_EQ(nodes[1].draw.alpha, 0.25f);
}
