/*
 * Builds the options dialog and the button that opens it from kit UI elements, and wires both up.
 * Stepper and Cycle add the controls to a row and return a Ref to the value text, which
 * BuildOptionsPanel stores in the OptionsScript so that the script can reach it. Clicks go the
 * other way, from a button through Bound to a member function of that script. The dialog is handed
 * back inactive, and the button from BuildOptionsButton shows it by activating it.
 */
#include "scenes/OptionsPanel.h"

#include <string>
#include <vector>

#include "scenes/SceneKit.h"
#include "ui/OptionsScript.h"

namespace flume {

namespace {

constexpr Vec4 kGold{1, 0.85f, 0.25f, 1};
constexpr Vec4 kBackdrop{0, 0, 0, 0.55f};
constexpr float kPanelWidth = 940;
// Controls are 110 high, so a step of 170 leaves 60 between one row and the next.
constexpr float kRowStep = 170;
constexpr float kTitleSpace = 280;  // from the panel's top to the first row
constexpr float kBackSpace = 250;   // from the last row to the panel's bottom
constexpr float kFont = 52;
constexpr Vec2 kStepSize{120, 110};
constexpr Vec2 kCycleSize{400, 110};
// Captions end at x = 20 (centre -200, width 440), so the controls must stay right of that: a
// stepper runs from 240 - 150 - 60 = 30 to 450, a cycle button from 40 to 440.
constexpr float kControlX = 240;  // centre of a row's controls

using Handler = void (OptionsScript::*)();

Button* Bound(GameObject* o, OptionsScript* script, Handler handler) {
  auto* b = o->GetComponent<Button>();
  Ref<OptionsScript> ref(script);
  // The lambda holds a Ref instead of the raw pointer and looks it up at each click, so a click
  // does nothing once the Ref gives null.
  b->AddClickHandler([ref, handler] {
    if (OptionsScript* s = ref.get()) (s->*handler)();
  });
  return b;
}

Text* TextOn(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
             TextAlign align = TextAlign::Center, Vec4 color = Vec4(1)) {
  return kit::UILabel(name, parent, pos, size, text, kFont, color, align)->GetComponent<Text>();
}

GameObject* Row(GameObject* panel, const std::string& name, const std::string& caption, float y) {
  GameObject* row = kit::UIElement(name, panel, Vec2(0, y), Vec2(kPanelWidth - 40, kStepSize.y));
  TextOn(row, "Caption", Vec2(-200, 0), Vec2(440, kFont * 1.4f), caption, TextAlign::Left);
  return row;
}

// - value +
Ref<Text> Stepper(GameObject* row, OptionsScript* script, Handler down, Handler up) {
  Bound(kit::UIButton("Down", row, Vec2(kControlX - 150, 0), kStepSize, "button_blue"), script, down);
  // The lookup relies on the name the button was just given; the two strings must stay equal.
  TextOn(row->FindChild("Down"), "Label", Vec2(0), kStepSize, "-");
  Text* value = TextOn(row, "Value", Vec2(kControlX, 0), Vec2(140, kFont * 1.4f), "");
  Bound(kit::UIButton("Up", row, Vec2(kControlX + 150, 0), kStepSize, "button_blue"), script, up);
  TextOn(row->FindChild("Up"), "Label", Vec2(0), kStepSize, "+");
  return Ref<Text>(value);
}

// A button showing the value, pressed for the next one.
Ref<Text> Cycle(GameObject* row, OptionsScript* script, Handler next) {
  GameObject* b = kit::UIButton("Value", row, Vec2(kControlX, 0), kCycleSize, "button_blue");
  Bound(b, script, next);
  return Ref<Text>(TextOn(b, "Label", Vec2(0), kCycleSize, ""));
}

}  // namespace

GameObject* BuildOptionsPanel(GameObject* canvas, AudioSource* click) {
  const bool display = Application::state().desktopWindow;
  // Must match the number of Row calls below, because the panel's height comes from it: five rows
  // give 280 + 170 * 4 + 250 = 1210, two give 700.
  const int rows = display ? 5 : 2;
  const float height = kTitleSpace + kRowStep * static_cast<float>(rows - 1) + kBackSpace;

  // The root and its backdrop cover the window; the panel stays centred at its size.
  GameObject* root = kit::Stretch(kit::UIElement("OptionsDialog", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight)));
  root->AddComponent<Dialog>();
  kit::AddImage(kit::Stretch(kit::UIElement("Backdrop", root, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight))), "white",
                kBackdrop, true);
  GameObject* panel = kit::UIImage("Panel", root, Vec2(0), Vec2(kPanelWidth, height), "panel");
  auto* s = root->AddComponent<OptionsScript>();
  s->buttonSound = click;

  const float top = height / 2;
  TextOn(panel, "Title", Vec2(0, top - 110), Vec2(kPanelWidth - 60, 100), "OPTIONS", TextAlign::Center, kGold)
      ->fontSize = 80;
  float y = top - kTitleSpace;
  s->musicValue = Stepper(Row(panel, "Music", "MUSIC", y), s, &OptionsScript::MusicDown, &OptionsScript::MusicUp);
  y -= kRowStep;
  s->effectsValue =
      Stepper(Row(panel, "Effects", "EFFECTS", y), s, &OptionsScript::EffectsDown, &OptionsScript::EffectsUp);
  // When these rows are left out, the script's three matching Refs are not assigned here.
  if (display) {
    y -= kRowStep;
    s->fullscreenValue = Cycle(Row(panel, "Fullscreen", "FULLSCREEN", y), s, &OptionsScript::FullscreenClicked);
    y -= kRowStep;
    s->pacingValue = Cycle(Row(panel, "FrameRate", "FRAME RATE", y), s, &OptionsScript::PacingClicked);
    y -= kRowStep;
    s->qualityValue = Cycle(Row(panel, "Quality", "QUALITY", y), s, &OptionsScript::QualityClicked);
  }
  // Placed from the bottom edge: the last row's controls end 250 - 55 = 195 above it and this
  // button's top is at 120 + 65 = 185, so 10 remain between them for either row count.
  GameObject* back = kit::UIButton("Back", panel, Vec2(0, -top + 120), Vec2(480, 130), "button_green");
  TextOn(back, "Label", Vec2(0), Vec2(480, 130), "BACK")->fontSize = 64;
  Button* b = Bound(back, s, &OptionsScript::CloseClicked);
  b->role = ButtonRole::Back;
  s->backButton = b;

  root->SetActive(false);
  return root;
}

Button* BuildOptionsButton(GameObject* parent, GameObject* panel, Vec2 pos, Vec2 size, float fontSize) {
  GameObject* o = kit::UIButton("Options", parent, pos, size, "button_blue");
  TextOn(o, "Label", Vec2(0), size, "OPTIONS")->fontSize = fontSize;
  Ref<GameObject> ref(panel);
  auto* b = o->GetComponent<Button>();
  // Opening only activates the panel that was already built, so a click creates nothing.
  b->AddClickHandler([ref] {
    if (GameObject* p = ref.get()) p->SetActive(true);
  });
  return b;
}

}  // namespace flume
