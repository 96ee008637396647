#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

TEST(EventSystem, ClickReachesOnlyTheTopMostButton) {
    UiTestScene ui;
    GameObject& canvas = ui.AddCanvas("Canvas");
    int below = 0, above = 0;
    UiTestScene::AddButton(canvas, "Below", {400, 200}, {0, 0}, below);
    Button& top =
        UiTestScene::AddButton(canvas, "Above", {400, 200}, {200, 0}, above);  // later sibling: on top
    // A label on the top button lets the press through to its button.
    GameObject& label = UiTestScene::AddRect(*top.gameObject, "Label", {0.5f, 0.5f}, {300, 100});
    label.AddComponent<Text>()->SetText("Play");

    ui.Click({270, 480});  // in the overlap, the label's middle
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    ui.Click({200, 480});  // only the lower one is there
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);

    // A canvas with a higher sorting order covers the first one, though created later.
    GameObject& overlay = ui.AddCanvas("Overlay", 5);
    GameObject& sheet = UiTestScene::AddRect(overlay, "Sheet", {0.5f, 0.5f}, {1080, 400});
    sheet.AddComponent<Image>();
    ui.Click({270, 480});
    EXPECT_EQ(above, 1);
    // Unless it lets pointers through.
    sheet.AddComponent<CanvasGroup>()->blocksRaycasts = false;
    ui.Click({270, 480});
    EXPECT_EQ(above, 2);
}

TEST(EventSystem, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
    UiTestScene ui;
    GameObject& canvas = ui.AddCanvas("Canvas");
    int a = 0, b = 0;
    Button& left = UiTestScene::AddButton(canvas, "A", {200, 200}, {-300, 0}, a);
    UiTestScene::AddButton(canvas, "B", {200, 200}, {300, 0}, b);

    ui.input->InjectTouchDown({120, 480});  // on A
    ui.Frame();
    EXPECT_TRUE(left.IsPressed());
    ui.input->InjectTouchMove({420, 480});  // slides onto B
    ui.input->InjectTouchUp();
    ui.Frame();
    ui.Frame();
    EXPECT_EQ(a + b, 0);
    EXPECT_FALSE(left.IsPressed());

    left.interactable = false;
    ui.Click({120, 480});
    EXPECT_EQ(a, 0);
    left.interactable = true;
    canvas.AddComponent<CanvasGroup>()->interactable = false;
    ui.Click({120, 480});
    EXPECT_EQ(a, 0);
    canvas.GetComponent<CanvasGroup>()->interactable = true;
    ui.Click({120, 480});
    EXPECT_EQ(a, 1);
}

TEST(EventSystem, PointerOverUiIsAskedByFingerId) {
    UiTestScene ui;
    GameObject& canvas = ui.AddCanvas("Canvas");
    int clicks = 0;
    UiTestScene::AddButton(canvas, "Pause", {200, 200}, {0, 0}, clicks);
    EventSystem& events = EventSystem::Current();

    ui.input->InjectFingerDown(11, {10, 900});   // finger 0: on the play field
    ui.input->InjectFingerDown(12, {270, 480});  // finger 1: on the button
    ui.Frame();
    EXPECT_FALSE(events.IsPointerOverGameObject(0));
    EXPECT_TRUE(events.IsPointerOverGameObject(1));
    EXPECT_FALSE(events.IsPointerOverGameObject(2));  // no such finger
    ui.input->InjectFingerMove(11, {270, 500});
    ui.input->InjectFingerUp(12);
    ui.Frame();
    EXPECT_TRUE(events.IsPointerOverGameObject(0));
    ui.Frame();
    EXPECT_FALSE(events.IsPointerOverGameObject(1));  // lifted
    EXPECT_EQ(clicks, 1);                             // finger 1 went down and up on the button
}

TEST(EventSystem, FindsOnlyActiveUncoveredButtonsTopMostFirst) {
    UiTestScene ui;
    GameObject& menu = ui.AddCanvas("Menu");
    GameObject& pause = ui.AddCanvas("Pause", 1);
    int menuClose = 0, pauseClose = 0, hidden = 0;
    Button& under = UiTestScene::AddButton(menu, "OnClose", {200, 100}, {0, 0}, menuClose);
    Button& over = UiTestScene::AddButton(pause, "OnClose", {200, 100}, {0, 300}, pauseClose);
    UiTestScene::AddButton(menu, "OnExit", {200, 100}, {0, -300}, hidden).gameObject->SetActive(false);

    Vec2 centre;
    EventSystem& events = EventSystem::Current();
    EXPECT_EQ(events.FindClickableButton("OnClose", centre), &over);  // same name: the one on top
    EXPECT_NEAR(centre.x, 270.0f, 0.01f);
    EXPECT_NEAR(centre.y, 480.0f - 150.0f, 0.01f);
    EXPECT_EQ(events.FindClickableButton("OnExit", centre), nullptr);

    over.gameObject->SetActive(false);
    EXPECT_EQ(events.FindClickableButton("OnClose", centre), &under);
    // A backdrop over the menu covers it.
    GameObject& backdrop = ui.scene().CreateObject("BackLay", &pause);
    backdrop.AddComponent<RectTransform>()->Stretch();
    backdrop.AddComponent<Image>()->color = {0, 0, 0, 0.35f};
    EXPECT_EQ(events.FindClickableButton("OnClose", centre), nullptr);
    backdrop.SetActive(false);
    under.interactable = false;
    EXPECT_EQ(events.FindClickableButton("OnClose", centre), nullptr);
}
