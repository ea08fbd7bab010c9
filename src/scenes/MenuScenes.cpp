// Scene data of the menu screens: layout, sprites, sounds, and the bindings of
// the buttons to their handlers.

#include "scenes/MenuScenes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "ads/AdEmpty.h"
#include "platform/Android.h"
#include "platform/Api.h"
#include "scenes/AdBridgeScene.h"
#include "scenes/Meshes.h"
#include "scenes/OptionsPanel.h"
#include "scenes/Riders.h"
#include "scenes/SceneKit.h"
#include "ui/BGAnimationScript.h"
#include "ui/BlinkScript.h"
#include "ui/ButtonAnimationScript.h"
#include "ui/LevelSelectionScript.h"
#include "ui/LoadingScript.h"
#include "ui/MainLoadingScene.h"
#include "ui/MainMenuScript.h"
#include "ui/RateScript.h"
#include "ui/RotateScript.h"
#include "ui/ScoresBoardScript.h"
#include "ui/TextureAnimScript.h"
#include "platform/PortableMath.h"


namespace flume {

namespace {

using kit::Rgba;

constexpr Vec4 kGold{1, 0.85f, 0.25f, 1};
constexpr Vec4 kCaption{0.86f, 0.95f, 1, 1};
constexpr Vec4 kShade{0.02f, 0.1f, 0.22f, 0.35f};
constexpr Vec2 kScreen{kCanvasWidth, kCanvasHeight};

// ---- scene-data scripts ----

// Fills a bar over a fixed time from the moment the scene was loaded, so a
// waiting screen shows that something is going on; the label shows percent.
class LoadingBarScript : public Script {
 public:
  Ref<GameObject> fill;
  Ref<Text> percent;
  float width = 700;
  float seconds = 5.2f;

  std::string TypeName() const override { return "LoadingBarScript"; }
  void Start() override { Show(0); }
  void Update() override {
    Show(std::clamp(static_cast<float>(Time::timeSinceLevelLoad()) / seconds, 0.0f, 1.0f));
  }

 private:
  void Show(float f) {
    if (GameObject* o = fill.get()) {
      // Grows from the bar's left end.
      const float w = std::max(width * f, 1.0f);
      if (auto* r = o->GetComponent<UIRect>()) r->size.x = w;
      o->transform().SetLocalPosition(Vec3(-width / 2 + w / 2, 0, 0));
    }
    if (Text* t = percent.get()) t->text = std::to_string(static_cast<int>(f * 100 + 0.5f)) + "%";
  }
};

// Runs an action before its first frame: the scene data's start event.
class StartEvent : public Script {
 public:
  std::function<void()> action;
  std::string TypeName() const override { return "StartEvent"; }
  void Start() override {
    if (action) action();
  }
};

// ---- building blocks ----

GameObject* CanvasRoot() {
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<UIRect>()->size = kScreen;
  return canvas;
}

AudioSource* ClickSound() {
  GameObject* o = Objects::Create("ButtonSound");
  auto* s = o->AddComponent<AudioSource>();
  s->clip = "click";
  return s;
}

Text* Label(const std::string& name, GameObject* parent, const std::string& text, Vec2 pos,
            float fontSize, Vec4 color = Vec4(1), float width = 900) {
  return kit::UILabel(name, parent, pos, Vec2(width, fontSize * 1.4f), text, fontSize, color)
      ->GetComponent<Text>();
}

// A button with a text label on it.
Button* TextButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                   const std::string& sprite, const std::string& text, float fontSize = 64) {
  GameObject* o = kit::UIButton(name, parent, pos, size, sprite);
  Label("Label", o, text, Vec2(0), fontSize, Vec4(1), size.x);
  return o->GetComponent<Button>();
}

// A round icon button with its caption underneath.
Button* IconButton(const std::string& name, GameObject* parent, Vec2 pos, float size,
                   const std::string& icon, const std::string& caption) {
  GameObject* o = kit::UIButton(name, parent, pos, Vec2(size), "button_round", icon);
  Label("Caption", o, caption, Vec2(0, -size / 2 - 40), 40, kCaption, size + 120);
  return o->GetComponent<Button>();
}

template <class T>
void Bind(Button* button, T* script, void (T::*handler)()) {
  Ref<T> ref(script);
  button->AddClickHandler([ref, handler] {
    if (T* s = ref.get()) (s->*handler)();
  });
}

// Handlers that take the pressed button's object.
template <class T>
void BindWithButton(Button* button, T* script, void (T::*handler)(GameObject*)) {
  Ref<T> ref(script);
  Ref<GameObject> self(&button->gameObject());
  button->AddClickHandler([ref, self, handler] {
    if (T* s = ref.get()) (s->*handler)(self.get());
  });
}

void BindActivate(Button* button, GameObject* target) {
  Ref<GameObject> ref(target);
  button->AddClickHandler([ref] {
    if (GameObject* o = ref.get()) o->SetActive(true);
  });
}

// Calls an operation of the advert bridge's live instance, if there is one.
void BindBridge(Button* button, void (AdEmpty::*op)()) {
  button->AddClickHandler([op] {
    if (AdEmpty* bridge = AdEmpty::Instance.get()) (bridge->*op)();
  });
}

// A full-screen picture under everything else, with a light shade so the
// buttons stand out.
void Backdrop(GameObject* canvas, const std::string& sprite) {
  kit::Cover(kit::UIImage("Background", canvas, Vec2(0), kScreen, sprite));
  kit::Stretch(kit::UIImage("Shade", canvas, Vec2(0), kScreen, "white", kShade));
}

// A dialog root over the whole screen: a dim backdrop that keeps touches off
// the screen below, its own sound source, and a panel that slides in from
// below. Inactive once built.
struct DialogParts {
  GameObject* root;
  GameObject* panel;
  RateScript* rate;
};
DialogParts RateDialogShell(const std::string& name, GameObject* canvas, Vec2 panelSize) {
  GameObject* root = kit::Stretch(kit::UIElement(name, canvas, Vec2(0), kScreen));
  root->AddComponent<Dialog>();
  root->AddComponent<AudioSource>();
  kit::AddImage(kit::Stretch(kit::UIElement("Backdrop", root, Vec2(0), kScreen)), "white", Vec4(0, 0, 0, 0.55f), true);
  GameObject* panel = kit::UIImage("Panel", root, Vec2(0, RateScript::kHiddenY), panelSize, "panel");
  auto* rate = root->AddComponent<RateScript>();
  rate->dialog = panel;
  rate->dialogIn = "dialog_in";
  rate->dialogOut = "dialog_out";
  return {root, panel, rate};
}

GameObject* BuildRateDialog(GameObject* canvas) {
  DialogParts d = RateDialogShell("RateDialog", canvas, Vec2(860, 820));
  Label("Title", d.panel, "ENJOYING THE RIDE?", Vec2(0, 300), 64, kGold, 820);
  for (int i = 0; i < 5; ++i)
    kit::UIImage("Star" + std::to_string(i + 1), d.panel, Vec2(-240 + 120 * i, 160), Vec2(100),
                 "icon_star");
  Label("Message", d.panel, "Rate us and tell your friends", Vec2(0, 30), 44, Vec4(1), 820);
  Bind(TextButton("Rate", d.panel, Vec2(0, -130), Vec2(560, 150), "button_yellow", "RATE"), d.rate,
       &RateScript::RateClicked);
  Button* notNow = TextButton("NotNow", d.panel, Vec2(0, -300), Vec2(560, 130), "button_blue", "NOT NOW");
  // Declining is where a fresh focus lands: a rating is never given by accident.
  notNow->role = ButtonRole::Back;
  notNow->focusFirst = true;
  Bind(notNow, d.rate, &RateScript::NotNowClicked);
  d.root->SetActive(false);
  return d.root;
}

// The exit dialog of the back key: quit the game, or stay.
GameObject* BuildExitDialog(GameObject* canvas) {
  DialogParts d = RateDialogShell("ExitDialog", canvas, Vec2(860, 700));
  Label("Title", d.panel, "LEAVING ALREADY?", Vec2(0, 240), 72, kGold, 800);
  Label("Message", d.panel, "The slide will wait for you", Vec2(0, 110), 44, Vec4(1), 820);
  Button* quit = TextButton("Quit", d.panel, Vec2(0, -60), Vec2(560, 150), "button_red", "QUIT");
  BindBridge(quit, &AdEmpty::ADShowQuit);  // the store's quit advert, then the quit itself
  Bind(quit, d.rate, &RateScript::QuitClicked);
  Button* stay = TextButton("Stay", d.panel, Vec2(0, -240), Vec2(560, 130), "button_green", "KEEP PLAYING");
  stay->role = ButtonRole::Back;
  stay->focusFirst = true;
  Bind(stay, d.rate, &RateScript::NotNowClicked);
  d.root->SetActive(false);
  return d.root;
}

// The board of the best runs kept on this device, for a device without an
// online leaderboard: place, score, rider and day of each, best first.
GameObject* BuildScoresDialog(GameObject* canvas) {
  DialogParts d = RateDialogShell("ScoresDialog", canvas, Vec2(940, 1500));
  Label("Title", d.panel, "BEST RUNS", Vec2(0, 630), 80, kGold, 880);
  // Columns: place, score, rider, day.
  constexpr std::array<float, 4> x{-370, -205, 25, 280};
  constexpr std::array<float, 4> w{90, 240, 260, 290};
  constexpr std::array<const char*, 4> column{"Rank", "Score", "Rider", "Date"};
  constexpr std::array<const char*, 4> heading{"#", "SCORE", "RIDER", "DATE"};
  for (size_t c = 0; c < 4; ++c)
    Label(std::string("Heading") + column[c], d.panel, heading[c], Vec2(x[c], 520), 34, kCaption, w[c]);
  auto* board = d.root->AddComponent<ScoresBoardScript>();
  for (size_t i = 0; i < best_runs::kKept; ++i) {
    const float y = 430 - 80.0f * static_cast<float>(i);
    GameObject* row = kit::UIElement("Row" + std::to_string(i + 1), d.panel, Vec2(0, y), Vec2(900, 76));
    if (i % 2 == 0) kit::AddImage(row, "white", Vec4(1, 1, 1, 0.08f));
    for (size_t c = 0; c < 4; ++c)
      Label(column[c], row, "", Vec2(x[c], 0), c == 3 ? 40 : 44, c == 1 ? kGold : Vec4(1), w[c]);
    board->rows.push_back(Ref<GameObject>(row));
  }
  board->empty = &Label("Empty", d.panel, "No runs yet: ride to set the first!", Vec2(0, 150), 46, kCaption, 860)
                      ->gameObject();
  for (int i = 0; i < riders::kCount; ++i) board->riderNames.emplace_back(riders::DisplayName(i));
  Button* back = TextButton("Back", d.panel, Vec2(0, -600), Vec2(560, 130), "button_blue", "BACK");
  back->role = ButtonRole::Back;
  back->focusFirst = true;
  Bind(back, d.rate, &RateScript::NotNowClicked);
  d.root->SetActive(false);
  return d.root;
}

// A bar that fills over `seconds` from the scene's load, with a percentage.
void LoadingBar(GameObject* parent, Vec2 pos, float width, float seconds) {
  GameObject* bar = kit::UIImage("LoadingBar", parent, pos, Vec2(width + 24, 64), "loading_bar");
  GameObject* fill = kit::UIImage("Fill", bar, Vec2(-width / 2, 0), Vec2(1, 40), "bar_fill", kGold);
  Text* percent = Label("Percent", parent, "0%", pos + Vec2(0, -90), 48, kCaption, 300);
  auto* s = bar->AddComponent<LoadingBarScript>();
  s->fill = fill;
  s->percent = percent;
  s->width = width;
  s->seconds = seconds;
}

// ---- "Boot" ----

void BuildBoot() {
  Objects::Create("MainLoadingScene")->AddComponent<MainLoadingScene>();
  GameObject* canvas = CanvasRoot();
  Backdrop(canvas, "bg_menu_1");
  kit::UIImage("Title", canvas, Vec2(0, 260), Vec2(940, 440), "title");
  Label("Tagline", canvas, "RIDE THE ENDLESS SLIDE", Vec2(0, -20), 56, kCaption);
  LoadingBar(canvas, Vec2(0, -640), 600, 3);
  BuildAdEmptyObject();
}

// ---- "MainMenu" ----

// Two pictures that take turns panning and fading behind the menu.
void MenuBackground(GameObject* canvas) {
  GameObject* bg = kit::Stretch(kit::UIElement("Background", canvas, Vec2(0), kScreen));
  const std::array<const char*, 2> first{"bg_menu_2", "bg_menu_1"};  // behind, front
  for (int i = 0; i < 2; ++i) {
    GameObject* img = kit::Cover(kit::UIImage(i == 0 ? "BG_A" : "BG_B", bg, Vec2(0), Vec2(1320, 2180), first[i]));
    auto* anim = img->AddComponent<Animator>();
    anim->AddParameter("doFade", false);
    anim->states.push_back(AnimatorState{.name = "Idle", .conditions = {{"doFade", false}}});
    anim->states.push_back(AnimatorState{.name = "Fade",
                                         .conditions = {{"doFade", true}},
                                         .poses = {AnimatorPose{.target = img, .alpha = 0.0f}},
                                         .blendTime = 0.9f});
  }
  auto* s = bg->AddComponent<BGAnimationScript>();
  s->bgImages = {"bg_menu_1", "bg_menu_2", "bg_menu_3"};
  s->positionXMovement = 100;
  s->positionYMovement = 100;
  s->speed = 40;
  kit::Stretch(kit::UIImage("Shade", canvas, Vec2(0), kScreen, "white", kShade));
}

void BuildMainMenu() {
  AudioSource* click = ClickSound();
  GameObject* canvas = CanvasRoot();
  MenuBackground(canvas);
  kit::UIImage("Title", canvas, Vec2(0, 560), Vec2(940, 440), "title");

  GameObject* buttons = kit::Stretch(kit::UIElement("Buttons", canvas, Vec2(0), kScreen));
  Button* play = TextButton("Play", buttons, Vec2(0, 70), Vec2(560, 220), "button_green", "PLAY", 96);
  play->gameObject().AddComponent<ButtonAnimationScript>()->delay = 2;
  play->focusFirst = true;

  Button* garage = IconButton("Garage", buttons, Vec2(-300, -260), 200, "icon_garage", "GARAGE");
  Button* like = IconButton("Like", buttons, Vec2(0, -260), 200, "icon_like", "LIKE");
  Button* rateUs = IconButton("RateUs", buttons, Vec2(300, -260), 200, "icon_star", "RATE US");
  rateUs->gameObject().AddComponent<ButtonAnimationScript>()->delay = 5;
  Button* more = IconButton("MoreApps", buttons, Vec2(-300, -560), 200, "icon_more", "MORE GAMES");
  Button* board = IconButton("Leaderboard", buttons, Vec2(0, -560), 200, "icon_leaderboard", "SCORES");
  Button* sound = IconButton("Sound", buttons, Vec2(300, -560), 200, "icon_sound_on", "SOUND");
  Button* privacy = TextButton("Privacy", buttons, Vec2(0, -850), Vec2(420, 80), "white", "PRIVACY POLICY", 38);
  privacy->gameObject().GetComponent<Image>()->color = Vec4(1, 1, 1, 0);
  privacy->gameObject().FindChild("Label")->GetComponent<Text>()->color = kCaption;

  GameObject* rateDialog = BuildRateDialog(canvas);
  GameObject* exitDialog = BuildExitDialog(canvas);
  GameObject* optionsDialog = BuildOptionsPanel(canvas, click);
  BuildOptionsButton(buttons, optionsDialog, Vec2(-390, 880), Vec2(260, 90), 40)
      ->gameObject()
      .GetComponent<UIRect>()
      ->AnchorTo(UI::kTopLeft);  // the window's corner, across from QUIT
  // A desktop window is left from the menu: Quit asks first, through the exit dialog.
  if (Application::state().desktopWindow) {
    Button* quit = TextButton("Quit", buttons, Vec2(410, 880), Vec2(200, 90), "button_red", "QUIT", 44);
    quit->gameObject().GetComponent<UIRect>()->AnchorTo(UI::kTopRight);  // the window's corner
    BindActivate(quit, exitDialog);
  }

  auto* menu = Objects::Create("MainMenu")->AddComponent<MainMenuScript>();
  menu->sfxBtn = sound->gameObject().FindChild("Icon")->GetComponent<Image>();
  menu->sfxEnabled = "icon_sound_on";
  menu->sfxDisabled = "icon_sound_off";
  menu->rateDialog = rateDialog;
  menu->exitDialog = exitDialog;
  menu->optionsDialog = optionsDialog;
  menu->buttonSound = click;

  BindWithButton(play, menu, &MainMenuScript::PlayClicked);
  BindWithButton(garage, menu, &MainMenuScript::GarageClicked);
  Bind(like, menu, &MainMenuScript::FBLikedClicked);
  BindWithButton(rateUs, menu, &MainMenuScript::RateUsClicked);
  BindActivate(rateUs, rateDialog);  // the rate button opens the menu's rate prompt
  Bind(more, menu, &MainMenuScript::MoreAppsClicked);
  Bind(board, menu, &MainMenuScript::LeaderboardClicked);
  Bind(sound, menu, &MainMenuScript::SfxClicked);
  BindBridge(more, &AdEmpty::ADShowMoreExciting);
  BindBridge(privacy, &AdEmpty::YinSiZhengCe);
  BuildOppoMoreGamesButton(buttons, Vec2(400, -790));  // shown on the OPPO store only
  // These open pages of the phone's store and network; without a phone side
  // they would lead nowhere, so they show greyed out and take no press.
  // Rate Us opens a prompt to rate the game in the phone's store. Scores
  // opens the board of the runs kept on this device instead.
  if (!Android::backend()) {
    for (Button* b : {like, more, privacy, rateUs}) UI::MarkUnavailable(*b);
    menu->scoresDialog = BuildScoresDialog(canvas);
    BindActivate(board, menu->scoresDialog.get());
  }
}

// ---- "LoadingScene" ----

void BuildLoading() {
  Objects::Create("Loading")->AddComponent<LoadingScript>();
  GameObject* canvas = CanvasRoot();
  Backdrop(canvas, "bg_menu_3");
  kit::UIImage("Title", canvas, Vec2(0, 560), Vec2(760, 360), "title");
  Label("Loading", canvas, "LOADING", Vec2(0, -420), 80, kGold);
  LoadingBar(canvas, Vec2(0, -540), 700, static_cast<float>(LoadingScript::kWaitSeconds));
  // One size for the three, each on one line, with air between them.
  Label("Tip", canvas, "Swipe left or right to lean", Vec2(0, -720), 42, kCaption, 1000);
  Label("Tip2", canvas, "Keys: A and D to lean, S to ride straight", Vec2(0, -798), 42, kCaption, 1000);
  Label("Tip3", canvas, "Grab a shield, a magnet or a flash!", Vec2(0, -876), 42, kCaption, 1000);
}

// ---- "SelectionScene" / "LevelSelection" ----

void BuildSelection() {
  AudioSource* click = ClickSound();
  GameObject* canvas = CanvasRoot();
  Backdrop(canvas, "bg_menu_2");
  Label("Title", canvas, "CHOOSE YOUR RIDER", Vec2(0, 650), 76, kGold, 1060);
  Label("Hint", canvas, "Tap a rider to start the ride", Vec2(0, 560), 48, kCaption, 1000);

  GameObject* rateDialogRoot = nullptr;
  auto* select = Objects::Create("LevelSelection")->AddComponent<LevelSelectionScript>();
  select->buttonSound = click;

  GameObject* grid = kit::UIElement("Riders", canvas, Vec2(0), kScreen);
  const std::array<Vec2, 4> cells{Vec2(-250, 220), Vec2(250, 220), Vec2(-250, -380), Vec2(250, -380)};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    GameObject* card = kit::UIImage("Card" + n, grid, cells[static_cast<size_t>(i)], Vec2(440, 560), "panel");
    // The button's image carries the number the character index is read from.
    GameObject* rider = kit::UIButton("Rider" + n, card, Vec2(0, 40), Vec2(380, 420), "rider_" + n);
    Label("Name", card, riders::DisplayName(i), Vec2(0, -225), 52, Vec4(1), 420);
    Image* img = rider->GetComponent<Image>();
    Button* b = rider->GetComponent<Button>();
    b->focusFirst = i == 0;
    Ref<LevelSelectionScript> s(select);
    Ref<Image> image(img);
    b->AddPressHandler([s, image] {
      if (s && image) s->CharacterClicked(image.get());
    });
    b->AddReleaseHandler([s, image] {
      if (s && image) s->CharacterReleased(image.get());
    });
  }

  Button* back = kit::UIButton("Back", canvas, Vec2(-420, 840), Vec2(150), "button_round", "icon_back")
                     ->GetComponent<Button>();
  Label("Caption", &back->gameObject(), "BACK", Vec2(0, -115), 36, kCaption, 260);
  back->role = ButtonRole::Back;
  Bind(back, select, &LevelSelectionScript::BackClicked);
  Button* rate = kit::UIButton("Rate", canvas, Vec2(420, 840), Vec2(150), "button_round", "icon_star")
                     ->GetComponent<Button>();
  Label("Caption", &rate->gameObject(), "RATE US", Vec2(0, -115), 36, kCaption, 260);

  rateDialogRoot = BuildRateDialog(canvas);
  select->rateDialog = rateDialogRoot;
  BindActivate(rate, rateDialogRoot);
  // Its prompt rates the game in the phone's store.
  if (!Android::backend()) UI::MarkUnavailable(*rate);
}

// ---- "Garage" ----

void BuildGarage() {
  const Vec3 eye(0, 3.0f, -7.4f);
  GameObject* cam = kit::NodeAt("Main Camera", nullptr, eye, LookRotation(Vec3(0, 1.1f, 0) - eye));
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->fieldOfView = 50;
  kit::Node("Sun", nullptr, Vec3(0, 8, 0), Vec3(50, -30, 0))->AddComponent<DirectionalLight>();

  GameObject* pool = kit::Visual("Pool", nullptr, meshes::QuadUp(), kit::Mat(kit::Rgba(80, 185, 255), "water", Vec2(6)),
                                 Vec3(0, -0.05f, 0), Vec3(0), Vec3(40, 1, 40));
  auto* scroll = pool->AddComponent<TextureAnimScript>();
  scroll->cordinate = Cordinates::y;
  scroll->scrollSpeed = 0.05f;

  GameObject* table = kit::Node("Turntable", nullptr, Vec3(0, 0, 0));
  kit::Visual("Plate", table, meshes::Cylinder(), kit::Mat(kit::Rgb(200, 205, 215), "metal"),
              Vec3(0, 0.1f, 0), Vec3(0), Vec3(5.6f, 0.2f, 5.6f));
  for (int i = 0; i < 4; ++i) {
    // Each rider faces outwards; the first one faces the camera.
    const float a = 180 + 90.0f * i;
    const float rad = a * kPi / 180;
    GameObject* seat = kit::Node("Seat" + std::to_string(i + 1), table,
                                 Vec3(1.75f * math::Sin(rad), 0.2f, 1.75f * math::Cos(rad)), Vec3(0, a, 0));
    riders::BuildRiderModel(i, seat);
  }
  auto* turn = table->AddComponent<RotateScript>();
  turn->speed = 30;
  // The turntable spins from the start; the button below switches it.
  Ref<RotateScript> turnRef(turn);
  table->AddComponent<StartEvent>()->action = [turnRef] {
    if (turnRef) turnRef->RotateCar(true);
  };

  // A marker over the front of the turntable that flashes a while after the screen opens.
  GameObject* beacon = kit::Visual("Beacon", nullptr, meshes::Cone(), kit::Glow(kit::Rgb(255, 220, 80)),
                                   Vec3(0, 2.55f, -1.75f), Vec3(180, 0, 0), Vec3(0.3f, 0.45f, 0.3f));
  beacon->AddComponent<BlinkScript>();

  GameObject* canvas = CanvasRoot();
  // Across the whole window's width, at its height.
  auto* banner = kit::UIImage("Banner", canvas, Vec2(0, 740), Vec2(kCanvasWidth, 300), "white",
                              Vec4(0.05f, 0.2f, 0.4f, 0.55f))
                     ->GetComponent<UIRect>();
  banner->anchorMin = UI::kLeft;
  banner->anchorMax = UI::kRight;
  Label("Title", canvas, "GARAGE", Vec2(0, 780), 110, kGold);
  Label("Hint", canvas, "Your riders, ready for the slide", Vec2(0, 670), 48, kCaption);

  Button* back = TextButton("Back", canvas, Vec2(-250, -800), Vec2(420, 160), "button_blue", "BACK");
  back->AddClickHandler([] { Scenes::Load("MainMenu"); });
  back->role = ButtonRole::Back;
  Button* spin = TextButton("Spin", canvas, Vec2(250, -800), Vec2(420, 160), "button_yellow", "SPIN");
  spin->AddClickHandler([turnRef] {
    if (turnRef) turnRef->RotateCar(!turnRef->canRotate);
  });
}

// ---- "Prefabs/Music" ----

GameObject* BuildMusic() {
  GameObject* music = Objects::Create("Music");
  music->SetTag("Music");
  auto* src = music->AddComponent<AudioSource>();
  src->clip = "menu_music";
  src->loop = true;
  src->playOnAwake = true;
  src->volume = 0.7f;
  src->group = AudioGroup::Music;
  return music;
}

}  // namespace

void RegisterMenuScenes() {
  Templates::Register("Prefabs/Music", Template{"Music", BuildMusic});
  Scenes::Register("Boot", 0, BuildBoot);
  Scenes::Register("MainMenu", 1, BuildMainMenu);
  Scenes::Register("LoadingScene", 2, BuildLoading);
  Scenes::Register("SelectionScene", 3, BuildSelection);
  Scenes::Register("LevelSelection", 4, BuildSelection);
  Scenes::Register("Garage", 6, BuildGarage);
}

}  // namespace flume
