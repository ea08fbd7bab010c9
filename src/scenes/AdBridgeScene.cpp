// Scene data of the advert bridge (its object and dialogs) and of the ad
// test screen "AdViewScene".

#include "scenes/AdBridgeScene.h"

#include <string>

#include "ads/AdEmpty.h"
#include "ads/MyLibCaller.h"
#include "platform/Engine.h"
#include "scenes/SceneKit.h"

namespace flume {

namespace {

constexpr Vec4 kBackdrop{0, 0, 0, 0.6f};
constexpr Vec4 kGold{1, 0.85f, 0.25f, 1};
constexpr Vec4 kInk{0.86f, 0.95f, 1, 1};
// Above every screen's own canvas, below the Android side's covering adverts.
constexpr int kBridgeCanvasOrder = 100;

Button* LabelledButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                       const std::string& sprite, const std::string& text) {
  GameObject* o = kit::UIButton(name, parent, pos, size, sprite);
  kit::UILabel("Label", o, Vec2(0), size, text, 64);
  return o->GetComponent<Button>();
}

// A modal dialog: a dimmed full-screen backdrop that keeps touches off the
// screen below, a panel with a title, and the No and Yes buttons.
GameObject* Dialog(const std::string& name, GameObject* holder, const std::string& title,
                   const std::string& noText, const std::string& yesText) {
  GameObject* root = kit::UIElement(name, holder, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight));
  kit::UIImage("Backdrop", root, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "white", kBackdrop)
      ->GetComponent<Image>()
      ->raycastTarget = true;
  kit::UIImage("Panel", root, Vec2(0, 40), Vec2(900, 900), "panel");
  kit::UIImage("Icon", root, Vec2(0, 330), Vec2(170, 170), "icon_play");
  kit::UILabel("Title", root, Vec2(0, 170), Vec2(820, 110), title, 76, kGold);
  LabelledButton("Button_No", root, Vec2(-200, -260), Vec2(340, 150), "button_red", noText);
  LabelledButton("Button_Yes", root, Vec2(200, -260), Vec2(340, 150), "button_green", yesText);
  return root;
}

}  // namespace

GameObject* BuildAdEmptyObject() {
  GameObject* root = Objects::Create(kAdBridgeObjectName);
  root->AddComponent<AdEmpty>();
  root->AddComponent<MyLibCaller>();

  GameObject* canvas = Objects::Create("CustomCanvas", root);
  canvas->SetTag("CustomCanvas");
  canvas->AddComponent<Canvas>()->sortOrder = kBridgeCanvasOrder;
  canvas->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  GameObject* holder = kit::UIElement("Panel", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight));

  GameObject* loop = Dialog("LoopDialog", holder, "FREE BONUS!", "NO", "WATCH");
  kit::UILabel("Text", loop, Vec2(0, 10), Vec2(800, 200), "Watch a short video\nfor a bonus?", 54, kInk);
  loop->SetActive(false);

  GameObject* reward = Dialog("RewardDialog", holder, "REWARD", "NO", "WATCH");
  kit::UILabel("Text_Dialog", reward, Vec2(0, 10), Vec2(800, 200), "", 54, kInk);
  reward->SetActive(false);
  return root;
}

void RegisterAdViewScene() {}

}  // namespace flume
