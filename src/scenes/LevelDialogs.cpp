// Scene data of the in-run dialogs of "Level": panels, buttons, labels,
// sprites and sounds, and the bindings of the buttons to their handlers.

#include "scenes/LevelDialogs.h"

#include <functional>
#include <string>

#include "ads/GameOver.h"
#include "core/GameManagerScript.h"
#include "core/ScoreScript.h"
#include "platform/Android.h"
#include "platform/Api.h"
#include "scenes/OptionsPanel.h"
#include "ui/LevelFailScript.h"
#include "ui/PauseScript.h"
#include "ui/RateScript.h"
#include "ui/WatchVideoDialogScript.h"

namespace flume {

namespace {

constexpr Vec4 kBackdropColor{0, 0, 0, 0.55f};
// Dark navy: about 5:1 against the panel's blue where the captions sit (a
// light blue there reads at under 2:1).
constexpr Vec4 kCaptionColor{10 / 255.0f, 28 / 255.0f, 66 / 255.0f, 1};
constexpr Vec4 kGold{1, 0.85f, 0.25f, 1};

// Where the level-failed buttons wait before they swoosh in, and when they start.
constexpr float kMenuButtonStartX = 1000;
constexpr float kMenuIntroDelay = 0.3f;

// Starts the level-failed dialog's ShowMenu when the dialog opens, so that its
// buttons swoosh in while the panel settles.
class LevelFailMenuIntro : public Script {
 public:
  Ref<LevelFailScript> levelFail;
  float delay = kMenuIntroDelay;

  std::string TypeName() const override { return "LevelFailMenuIntro"; }
  void Start() override {
    if (LevelFailScript* s = levelFail.get()) s->StartSequence(s->ShowMenu(delay));
  }
};

GameObject* Element(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
  GameObject* o = Objects::Create(name, parent);
  o->transform().SetLocalPosition(Vec3(pos, 0));
  o->AddComponent<UIRect>()->size = size;
  return o;
}

Text* Label(const std::string& name, GameObject* parent, const std::string& text, Vec2 pos,
            float fontSize, Vec4 color = Vec4(1), float width = 760) {
  GameObject* o = Element(name, parent, pos, Vec2(width, fontSize * 1.4f));
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

Image* Picture(const std::string& name, GameObject* parent, const Sprite& sprite, Vec2 pos,
               Vec2 size, Vec4 color = Vec4(1)) {
  GameObject* o = Element(name, parent, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  return img;
}

// A wide button with a label, or (empty text) an icon button.
Button* MakeButton(const std::string& name, GameObject* parent, const Sprite& sprite, Vec2 pos,
                   Vec2 size, const std::string& text = {}) {
  GameObject* o = Element(name, parent, pos, size);
  o->AddComponent<Image>()->sprite = sprite;
  auto* b = o->AddComponent<Button>();
  if (!text.empty()) Label("Label", o, text, Vec2(0), 64);
  return b;
}

template <class T>
void Bind(Button* button, T* script, void (T::*handler)()) {
  Ref<T> ref(script);
  button->AddClickHandler([ref, handler] {
    if (T* s = ref.get()) (s->*handler)();
  });
}

// A dialog root with a dimmed backdrop that keeps touches off the HUD below
// and its own sound source. The builders deactivate it when it is complete.
GameObject* DialogRoot(const std::string& name, GameObject* canvas, AudioSource*& sound) {
  GameObject* root = Objects::Create(name, canvas);
  // The root and its backdrop cover the window; the panel stays centred at its size.
  root->AddComponent<UIRect>()->Stretch().size = Vec2(kCanvasWidth, kCanvasHeight);
  root->AddComponent<Dialog>();
  sound = root->AddComponent<AudioSource>();
  Picture("Backdrop", root, "white", Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), kBackdropColor)
      ->gameObject()
      .GetComponent<UIRect>()
      ->Stretch();
  return root;
}

GameObject* Panel(const std::string& name, GameObject* root, float y, Vec2 size) {
  GameObject* p = Element(name, root, Vec2(0, y), size);
  p->AddComponent<Image>()->sprite = "panel";
  return p;
}

void BuildPause(LevelDialogs& out, GameObject* canvas, AudioSource* click) {
  AudioSource* sound = nullptr;
  GameObject* root = DialogRoot("PauseDialog", canvas, sound);
  auto* pause = root->AddComponent<PauseScript>();
  GameObject* panel = Panel("Panel", root, PauseScript::kHiddenY, Vec2(860, 1180));

  Label("Title", panel, "PAUSED", Vec2(0, 470), 96, kGold);
  Label("ScoreCaption", panel, "SCORE", Vec2(0, 330), 52, kCaptionColor);
  Text* score = Label("Score", panel, "0", Vec2(0, 245), 90);
  Label("BestCaption", panel, "BEST", Vec2(0, 140), 52, kCaptionColor);
  Text* best = Label("Best", panel, "0", Vec2(0, 55), 90);

  Button* resume = MakeButton("Resume", panel, "button_green", Vec2(0, -120), Vec2(560, 150), "RESUME");
  Button* restart = MakeButton("Restart", panel, "icon_restart", Vec2(-270, -340), Vec2(150, 150));
  Button* home = MakeButton("MainMenu", panel, "icon_home", Vec2(-90, -340), Vec2(150, 150));
  Button* characters =
      MakeButton("Characters", panel, "icon_characters", Vec2(90, -340), Vec2(150, 150));
  Button* sfx = MakeButton("Sound", panel, "icon_sound_on", Vec2(270, -340), Vec2(150, 150));

  pause->dialog = panel;
  pause->sfxBtn = sfx->gameObject().GetComponent<Image>();
  pause->sfxEnabled = "icon_sound_on";
  pause->sfxDisabled = "icon_sound_off";
  pause->highScoreText = best;
  pause->scoreText = score;
  pause->buttonSound = click;
  pause->dialogIn = "dialog_in";
  pause->dialogOut = "dialog_out";

  resume->role = ButtonRole::Back;  // the back key resumes
  resume->focusFirst = true;
  Bind(resume, pause, &PauseScript::ResumeClicked);
  Bind(restart, pause, &PauseScript::RestartClicked);
  Bind(home, pause, &PauseScript::MainMenuClicked);
  Bind(characters, pause, &PauseScript::LevelsClicked);
  Bind(sfx, pause, &PauseScript::SfxClicked);

  root->SetActive(false);
  out.pauseDialog = root;
  out.pause = pause;
}

void BuildWatchVideo(LevelDialogs& out, GameObject* canvas) {
  AudioSource* sound = nullptr;
  GameObject* root = DialogRoot("WatchVideoDialog", canvas, sound);
  auto* watch = root->AddComponent<WatchVideoDialogScript>();
  GameObject* panel = Panel("Panel", root, WatchVideoDialogScript::kHiddenY, Vec2(860, 900));

  Label("Title", panel, "CONTINUE?", Vec2(0, 320), 96, kGold);
  Picture("Video", panel, "ad_placeholder", Vec2(0, 130), Vec2(300, 200));
  Label("Message", panel, "Watch a video to ride on", Vec2(0, -40), 52);
  Button* yes = MakeButton("Yes", panel, "button_green", Vec2(0, -190), Vec2(560, 150), "YES");
  Button* notNow = MakeButton("NotNow", panel, "button_red", Vec2(0, -360), Vec2(560, 130), "NOT NOW");

  watch->dialog = panel;
  watch->dialogIn = "dialog_in";
  watch->dialogOut = "dialog_out";
  Bind(yes, watch, &WatchVideoDialogScript::YesClicked);
  notNow->role = ButtonRole::Back;
  Bind(notNow, watch, &WatchVideoDialogScript::NotNowClicked);

  root->SetActive(false);
  out.watchVideoDialog = root;
  out.watchVideo = watch;
}

void BuildLevelFailed(LevelDialogs& out, GameObject* canvas) {
  AudioSource* sound = nullptr;
  GameObject* root = DialogRoot("LevelFailedDialog", canvas, sound);
  sound->clip = "dialog_in";
  auto* fail = root->AddComponent<LevelFailScript>();
  auto* intro = root->AddComponent<LevelFailMenuIntro>();
  intro->levelFail = fail;
  root->AddComponent<GameOver>();  // the advert bridge's interstitial at every game over
  // The open sequence finds its panel and menu by these names.
  GameObject* panel = Panel("Dialog", root, LevelFailScript::kParkedY, Vec2(860, 1380));

  Label("Title", panel, "GAME OVER", Vec2(0, 590), 96, kGold);
  Label("ScoreCaption", panel, "SCORE", Vec2(0, 460), 52, kCaptionColor);
  Text* score = Label("Score", panel, "0", Vec2(0, 375), 90);
  Label("BestCaption", panel, "BEST", Vec2(0, 270), 52, kCaptionColor);
  Text* best = Label("Best", panel, "0", Vec2(0, 185), 90);
  Picture("CoinIcon", panel, "coin", Vec2(-300, 60), Vec2(80, 80));
  Label("CoinsCaption", panel, "COINS", Vec2(-120, 60), 52, kCaptionColor);
  Text* coins = Label("Coins", panel, "0", Vec2(200, 60), 70);
  Label("TotalCaption", panel, "TOTAL", Vec2(-120, -40), 52, kCaptionColor);
  Text* total = Label("TotalCoins", panel, "0", Vec2(200, -40), 70, kGold);

  // The buttons end at local x -235 of "Menu", which sits 235 to the right,
  // so they come to rest centred on the panel.
  GameObject* menu = Element("Menu", panel, Vec2(-LevelFailScript::kMenuButtonX, -330), Vec2(560, 480));
  struct Entry {
    const char* name;
    Sprite sprite;
    const char* text;
    float y;
    void (LevelFailScript::*handler)();
  };
  const Entry entries[] = {
      {"Restart", "button_green", "RESTART", 150, &LevelFailScript::RestartClicked},
      {"MainMenu", "button_blue", "MAIN MENU", 0, &LevelFailScript::MainMenuClicked},
      {"Characters", "button_yellow", "RIDERS", -150, &LevelFailScript::LevelsClicked},
  };
  for (const Entry& e : entries) {
    Button* b = MakeButton(e.name, menu, e.sprite, Vec2(kMenuButtonStartX, e.y), Vec2(520, 130), e.text);
    b->gameObject().AddComponent<AudioSource>()->clip = "swoosh";
    Bind(b, fail, e.handler);
    // The back key leaves for the main menu; a fresh focus offers the restart.
    if (e.handler == &LevelFailScript::MainMenuClicked) b->role = ButtonRole::Back;
    b->focusFirst = e.handler == &LevelFailScript::RestartClicked;
  }

  fail->scoreText = score;
  fail->highScoreText = best;
  fail->coinsText = coins;
  fail->totalCoinsText = total;

  root->SetActive(false);
  out.levelFailedDialog = root;
  out.levelFail = fail;
}

void BuildRate(LevelDialogs& out, GameObject* canvas) {
  AudioSource* sound = nullptr;
  GameObject* root = DialogRoot("RateDialog", canvas, sound);
  auto* rate = root->AddComponent<RateScript>();
  GameObject* panel = Panel("Panel", root, RateScript::kHiddenY, Vec2(860, 820));

  // Wide enough that both keep to one line, with a margin to the panel's edges.
  Label("Title", panel, "ENJOYING THE RIDE?", Vec2(0, 300), 72, kGold, 780);
  for (int i = 0; i < 5; ++i)
    Picture("Star" + std::to_string(i + 1), panel, "icon_star", Vec2(-240 + 120 * i, 160), Vec2(100, 100));
  Label("Message", panel, "Rate us and tell your friends", Vec2(0, 30), 50, Vec4(1), 780);
  Button* rateButton = MakeButton("Rate", panel, "button_yellow", Vec2(0, -130), Vec2(560, 150), "RATE");
  Button* notNow = MakeButton("NotNow", panel, "button_blue", Vec2(0, -300), Vec2(560, 130), "NOT NOW");

  rate->dialog = panel;
  rate->dialogIn = "dialog_in";
  rate->dialogOut = "dialog_out";
  Bind(rateButton, rate, &RateScript::RateClicked);
  // Declining is where a fresh focus lands: a rating is never given by accident.
  notNow->role = ButtonRole::Back;
  notNow->focusFirst = true;
  Bind(notNow, rate, &RateScript::NotNowClicked);

  root->SetActive(false);
  out.rateDialog = root;
  out.rate = rate;
}

}  // namespace

LevelDialogs BuildLevelDialogs(GameObject* hudCanvas) {
  LevelDialogs out;
  GameObject* clickObject = Objects::Create("ButtonSound");
  auto* click = clickObject->AddComponent<AudioSource>();
  click->clip = "click";
  out.buttonSound = clickObject;

  // Later siblings draw on top: the rate prompt covers the level-failed dialog.
  BuildPause(out, hudCanvas, click);
  BuildWatchVideo(out, hudCanvas);
  BuildLevelFailed(out, hudCanvas);
  BuildRate(out, hudCanvas);
  out.optionsDialog = BuildOptionsPanel(hudCanvas, click);
  BuildOptionsButton(out.pauseDialog->FindChild("Panel"), out.optionsDialog, Vec2(0, -495), Vec2(520, 100), 50);

  out.watchVideo->levelFailedDialog = out.levelFailedDialog;
  // Rating goes to the phone's store: without a phone side no prompt asks for it.
  if (Android::backend()) out.levelFail->rateDialog = out.rateDialog;
  // Whichever way the prompt closes, the level-failed panel comes back with
  // its buttons; after rating it would otherwise stay hidden with no way out.
  for (const char* name : {"Panel/Rate", "Panel/NotNow"})
    if (GameObject* b = out.rateDialog->FindChild(name))
      Bind(b->GetComponent<Button>(), out.levelFail, &LevelFailScript::NoRateClicked);
  return out;
}

void WireLevelDialogs(const LevelDialogs& dialogs, const LevelDialogsRefs& refs) {
  if (PauseScript* p = dialogs.pause) {
    p->gamePlayUI = refs.gamePlayUI;
    p->scoreScript = refs.scoreScript;
    p->gameManager = refs.gameManager;
    if (refs.hudPauseButton) Bind(refs.hudPauseButton, p, &PauseScript::PauseClicked);
  }
  if (LevelFailScript* f = dialogs.levelFail) {
    f->gamePlayUI = refs.gamePlayUI;
    f->scoreScript = refs.scoreScript;
    f->gameCoinsText = refs.gameCoinsText;
  }
}

}  // namespace flume
