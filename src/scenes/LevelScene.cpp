/*
 * Builds the "Level" scene as a tree of objects and hands each part pointers to the others it
 * works with. RegisterLevelScene() registers the templates and passes BuildLevelScene to the
 * engine as the scene's builder. The builder goes from the slide and canvas through the dialogs to
 * the manager and riders, because later parts take pointers to earlier ones. Where an earlier part
 * needs a later one, the link is filled in afterwards, which is why WireLevelDialogs() closes the
 * build. HUD, help, countdown and dialogs are all left inactive.
 */
#include "scenes/LevelScene.h"

#include <array>

#include "ads/AdsManager.h"
#include "core/CountDownScript.h"
#include "core/GameManagerScript.h"
#include "core/HelpScript.h"
#include "core/ScoreScript.h"
#include "core/StoredSettings.h"
#include "core/SwipeControl.h"
#include "platform/Api.h"
#include "platform/WaypointPath.h"
#include "scenes/LevelDialogs.h"
#include "scenes/Riders.h"
#include "scenes/SceneKit.h"
#include "scenes/SlidePatches.h"
#include "tools/MovieCaptureScript.h"
#include "ui/PowerupTimerBar.h"

namespace flume {

namespace {

using namespace kit;

// Score per unit of speed per second: about 15 points a second at full speed.
constexpr float kScoreIncFactor = 1.0f;

void Environment() {
  // A reference, so the writes below land in the engine's settings; a copy would be lost on
  // return.
  RenderEnvironment& env = RenderSettings::environment();
  env.ambient = Vec3(0.52f, 0.56f, 0.64f);
  env.skyTop = Rgb(70, 160, 245);
  env.skyHorizon = Rgb(200, 236, 255);
  // The same colour as the horizon, so distant parts of the slide melt into the sky instead of
  // ending at a visible edge.
  env.fogColor = Rgb(200, 236, 255);
  env.fogStart = 70;
  env.fogEnd = 190;

  GameObject* sun = Node("Directional Light", nullptr, Vec3(0, 30, 0), Vec3(50, -35, 0));
  auto* light = sun->AddComponent<DirectionalLight>();
  light->color = Vec3(1.0f, 0.96f, 0.88f);
  light->intensity = 1.05f;
}

// Pointers into the canvas tree, gathered by BuildHud() so that BuildLevelScene() can pass them on
// to the manager, the riders and the dialogs.
struct Hud {
  GameObject* gamePlayUI = nullptr;
  ScoreScript* score = nullptr;
  Text* coinsText = nullptr;
  Button* pauseButton = nullptr;
  GameObject* flashTimer = nullptr;
  GameObject* magnetTimer = nullptr;
  GameObject* shieldTimer = nullptr;
};

// Builds one power-up timer, inactive, with `at` as its centre. Its parts are placed relative to
// that centre, so moving a timer means changing `at` alone.
GameObject* Timer(const std::string& name, GameObject* hud, Vec2 at, const std::string& icon, Vec3 color,
                  float duration) {
  GameObject* t = UIElement(name, hud, at, Vec2(300, 100));
  UIImage("Back", t, Vec2(0), Vec2(300, 100), "panel_dark", Vec4(1, 1, 1, 0.75f));
  UIImage("Icon", t, Vec2(-108, 0), Vec2(78, 78), icon);
  UIImage("BarBack", t, Vec2(38, 0), Vec2(186, 28), "white", Vec4(0, 0, 0, 0.35f));
  // Has the same centre and size as BarBack and comes after it, so the dark track shows wherever
  // the fill does not cover it.
  GameObject* fill = UIImage("Fill", t, Vec2(38, 0), Vec2(186, 28), "bar_fill", Vec4(color, 1));
  auto* bar = t->AddComponent<PowerupTimerBar>();
  bar->duration = duration;
  bar->fill = fill;
  Anchor(t, UI::kBottom);  // the row of timers stays centred on the bottom edge
  t->SetActive(false);
  return t;
}

Hud BuildHud(GameObject* canvas) {
  Hud h;
  // The HUD holds on to the window's edges, whatever its shape.
  h.gamePlayUI = Stretch(UIElement("GamePlayUI", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight)));
  GameObject* hud = h.gamePlayUI;

  GameObject* panel =
      Anchor(UIImage("ScorePanel", hud, Vec2(0, 835), Vec2(460, 190), "panel_dark", Vec4(1, 1, 1, 0.6f)), UI::kTop);
  GameObject* score = UILabel("ScoreText", panel, Vec2(0, 22), Vec2(440, 110), "0", 96);
  UILabel("BestCaption", panel, Vec2(-62, -52), Vec2(150, 54), "BEST", 40, Rgba(255, 214, 80));
  GameObject* best = UILabel("HighScoreText", panel, Vec2(62, -52), Vec2(180, 54), "0", 44);
  GameObject* badge = Anchor(UIImage("NewBestBadge", hud, Vec2(300, 872), Vec2(210, 110), "badge_new_best"), UI::kTop);
  // Starts hidden; the score script gets it below as highScoreImage.
  badge->SetActive(false);

  GameObject* coins = Anchor(
      UIImage("CoinCounter", hud, Vec2(-385, 862), Vec2(250, 100), "panel_dark", Vec4(1, 1, 1, 0.6f)), UI::kTopLeft);
  UIImage("CoinIcon", coins, Vec2(-80, 0), Vec2(78, 78), "coin");
  GameObject* coinsText = UILabel("CoinsText", coins, Vec2(35, 0), Vec2(150, 90), "0", 64);

  GameObject* pause = Anchor(
      UIButton("PauseButton", hud, Vec2(445, 862), Vec2(130, 130), "button_round", "icon_pause", Rgba(255, 190, 60)),
      UI::kTopRight);

  // Centres 340 apart and widths of 300 leave a gap of 40, so all three timers can show at once
  // without overlapping.
  h.flashTimer = Timer("FlashTimer", hud, Vec2(-340, -820), "timer_flash", Rgb(255, 214, 40), 3.3f);
  h.magnetTimer = Timer("MagnetTimer", hud, Vec2(0, -820), "timer_magnet", Rgb(240, 70, 70), 6);
  h.shieldTimer = Timer("ShieldTimer", hud, Vec2(340, -820), "timer_shield", Rgb(70, 150, 255), 6);

  // On the canvas, which is always active: the back key opens the pause
  // dialog from the first frame, countdown included.
  auto* s = canvas->AddComponent<ScoreScript>();
  s->scoreText = score->GetComponent<Text>();
  s->highScoreText = best->GetComponent<Text>();
  s->highScoreImage = badge;
  s->scoreIncFactor = kScoreIncFactor;
  h.score = s;
  h.coinsText = coinsText->GetComponent<Text>();
  h.pauseButton = pause->GetComponent<Button>();
  h.pauseButton->role = ButtonRole::Pause;  // also the pause key's, and a window left alone
  // Only the HUD root is switched off here, not the canvas that carries the score script. The
  // manager, riders and dialogs all receive this root.
  hud->SetActive(false);
  return h;
}

// The first-run help: three pages, each covering the one before.
GameObject* BuildHelp(GameObject* canvas) {
  GameObject* help = Stretch(UIElement("Help", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight)));
  AddImage(help, "white", Vec4(0, 0.1f, 0.2f, 0.45f), true);
  help->AddComponent<HelpScript>();
  struct Page {
    const char* sprite;
    const char* title;
    const char* text;
  };
  const Page pages[] = {
      {"help_swipe", "STEER", "Swipe left or right to lean into a lane.\nKeys: A left, D right, S middle."},
      {"help_coins", "COLLECT & DODGE", "Grab the coins.\nBarrels, logs and rocks end your ride!"},
      {"help_powerups", "POWER-UPS",
       "Flash: super speed, smash through.\nMagnet: coins fly to you.\nShield: hurdles bounce off."},
  };
  // Counts from 1, so the pages are named "Page 1" to "Page 3" in the order of the array.
  int i = 1;
  for (const Page& p : pages) {
    GameObject* page = UIImage("Page " + std::to_string(i++), help, Vec2(0, 40), Vec2(900, 1180), "panel");
    UILabel("Title", page, Vec2(0, 470), Vec2(820, 110), p.title, 84, Rgba(255, 214, 80));
    UIImage("Picture", page, Vec2(0, 110), Vec2(640, 520), p.sprite);
    UILabel("Text", page, Vec2(0, -330), Vec2(820, 300), p.text, 50, Rgba(255, 255, 255));
    page->SetActive(false);
  }
  // Pages and holder are both inactive, so switching on the holder alone shows the dimmed
  // background without a page.
  help->SetActive(false);
  return help;
}

// The countdown: "3", "2", "1", "GO", each drawn over the one before.
GameObject* BuildCountDown(GameObject* canvas) {
  // Has no backdrop image, unlike the help, so the slide stays in clear view behind the numbers.
  GameObject* count = UIElement("CountDown", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight));
  count->AddComponent<CountDownScript>();
  // `name` names the object and `label` is the text on it; they differ only in the last step,
  // where "GO" shows "GO!".
  struct Step {
    const char* name;
    const char* label;
    Vec4 color;
  };
  const Step steps[] = {{"3", "3", Rgba(240, 80, 80)},
                        {"2", "2", Rgba(255, 150, 50)},
                        {"1", "1", Rgba(250, 205, 50)},
                        {"GO", "GO!", Rgba(80, 200, 90)}};
  for (const Step& s : steps) {
    GameObject* step = UIImage(s.name, count, Vec2(0, 560), Vec2(400, 400), "button_round", s.color);
    UILabel("Label", step, Vec2(0, 10), Vec2(380, 280), s.label, 200);
    step->SetActive(false);
  }
  count->SetActive(false);
  return count;
}

GameObject* FirstPath(GameObject* patch) { return FindWaypointPath(*patch); }

}  // namespace

void BuildLevelScene() {
  Environment();

  // The slide with its first patch; every spawned patch hangs beside it.
  GameObject* slide = Node("Slide", nullptr);
  GameObject* firstPatch = slide::BuildPatch(slide::FirstPatchDesign(), slide);

  GameObject* canvas = Node("Canvas", nullptr);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  // HUD, help, countdown and dialogs become siblings in drawing order: each later one covers those
  // before it, so the dialogs end up on top.
  const Hud hud = BuildHud(canvas);
  GameObject* help = BuildHelp(canvas);
  GameObject* countDown = BuildCountDown(canvas);
  const LevelDialogs dialogs = BuildLevelDialogs(canvas);
  // The score script was made before the dialogs existed, so this link is set afterwards.
  hud.score->pauseDialog = dialogs.pauseDialog;

  GameObject* managerObject = Node("GameManager", nullptr);
  auto* manager = managerObject->AddComponent<GameManagerScript>();
  manager->scoreScript = hud.score;
  manager->help = help;
  manager->countDown = countDown;
  manager->gameplayUI = hud.gamePlayUI;
  manager->slide = &slide->transform();
  // Must be set before the loop below, which reads this same list; left empty, no patch would be
  // prepared.
  manager->slidePatches = slide::PatchTemplates();
  // Built once now, while the scene loads, so that every patch and power-up
  // laid is a clone, with one clone of each ready.
  for (const Template& t : manager->slidePatches) Templates::Prepare(t);
  // The power-up templates are only prepared here; unlike the patches, they are not handed to the
  // manager.
  for (const Template& t : slide::PowerupTemplates()) Templates::Prepare(t);

  // One set of links serves all riders, so they share the timers, coin counter, dialogs and first
  // path. Fill it in completely before the loop that passes it to BuildRider().
  riders::Links links;
  links.flashTimer = hud.flashTimer;
  links.magnetTimer = hud.magnetTimer;
  links.shieldTimer = hud.shieldTimer;
  links.coinsText = hud.coinsText;
  links.gamePlayUI = hud.gamePlayUI;
  links.levelFailedDialog = dialogs.levelFailedDialog;
  links.watchVideoDialog = dialogs.watchVideoDialog;
  links.gameManager = manager;
  // Taken from the patch built at the top, so the slide has to come before the riders.
  links.firstPath = FirstPath(firstPatch);
  // Riders are appended in index order, from 0 to kCount - 1, so a position in the list matches
  // the index given to BuildRider().
  for (int i = 0; i < riders::kCount; ++i)
    manager->characters.push_back(&riders::BuildRider(i, links)->transform());

  GameObject* music = Node("GamePlaySound", nullptr);
  auto* source = music->AddComponent<AudioSource>();
  source->clip = "gameplay_music";
  source->loop = true;
  source->volume = 0.55f;
  source->group = AudioGroup::Music;
  // The sound setting is read once, during the build; changing it later does not update this flag
  // from here.
  source->playOnAwake = SoundOn();

  Node("SwipeControl", nullptr)->AddComponent<SwipeControl>();
  // The developer's frame capture: "p" saves a numbered screenshot.
  Node("MovieCapture", nullptr)->AddComponent<MovieCaptureScript>()->levelNum = 1;

  LevelDialogsRefs refs;
  refs.gamePlayUI = hud.gamePlayUI;
  refs.scoreScript = hud.score;
  refs.gameManager = manager;
  refs.gameCoinsText = hud.coinsText;
  // The HUD's pause button calls the dialog's PauseClicked, which opens the
  // dialog itself: the same as the back key's activate-then-"PauseClicked".
  refs.hudPauseButton = hud.pauseButton;
  // Call this once per build: it adds a click handler to the HUD's pause button, and a second call
  // would make one tap run PauseClicked twice.
  WireLevelDialogs(dialogs, refs);
}

// The templates are registered along with the scene, ahead of any build, because the builder
// prepares them and expects to find them.
void RegisterLevelScene() {
  slide::RegisterSlideTemplates();
  // Done at registration and not in the builder, so it is not repeated each time the level loads.
  riders::WarmMeshes();
  Templates::Register("Prefabs/AdsManager", AdsManagerTemplate());
  // The builder is passed without being called; nothing of the level is created at this point.
  Scenes::Register("Level", 5, BuildLevelScene);
}

}  // namespace flume
