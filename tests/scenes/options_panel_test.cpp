// The options panel of the real menus: opened from the main menu and from the
// pause dialog, closed by its Back and by the back key (which then does
// nothing else), its values stored and applied at once, its display rows
// only in a desktop window, and stored values it cannot use ignored.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/Constansts.h"
#include "core/OptionSettings.h"
#include "core/StoredSettings.h"
#include "platform/Engine.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {

namespace fs = std::filesystem;

// Keeps what the engine asks of the sound: the groups' volumes.
class GroupVolumes : public AudioBackend {
 public:
  std::array<float, kAudioGroupCount> volume{1, 1};
  void OnSourceOp(AudioSource&, SoundOp, const std::string&) override {}
  void OnSourceDestroyed(AudioSource&) override {}
  void SetGlobalPause(bool) override {}
  void SetGroupVolume(AudioGroup g, float v) override { volume[static_cast<size_t>(g)] = v; }
  float of(AudioGroup g) const { return volume[static_cast<size_t>(g)]; }
};

fs::path TempSettings() {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("flume-options-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir / "settings.json";
}

class OptionsPanel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;
  fs::path path = TempSettings();
  GroupVolumes audio;
  std::unique_ptr<Engine> engine;

  void Start(bool desktopWindow, const std::string& settings = R"({"Help": 1})", bool focusNavigation = true) {
    engine.reset();  // a test may start the game more than once
    std::ofstream(path) << settings;
    engine = std::make_unique<Engine>(
        EngineConfig{.seed = 5, .settingsPath = path.string(), .settingKeys = GameSettingKeys(), .audio = &audio});
    engine->focus().enabled = focusNavigation;
    engine->application().desktopWindow = desktopWindow;
    Constansts::isGameStarted = Constansts::isGamePaused = false;
    Constansts::isGameOver = Constansts::isCrashed = Constansts::isNeutral = false;
    Time::SetTimeScale(1);
    RegisterGameContent();
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    engine.reset();
    fs::remove_all(path.parent_path());
  }

  void Load(const std::string& scene) {
    Scenes::Load(scene);
    engine->ApplySceneLoad();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine->Frame(kDt);
  }
  void Key(const char* key) {
    engine->SetInput(InputFrame{.keysDown = {key}});
    engine->Frame(kDt);
  }
  // The object whose path ends with `path` (active or not).
  GameObject* Find(const std::string& path) {
    std::vector<GameObject*> todo(engine->roots().begin(), engine->roots().end());
    while (!todo.empty()) {
      GameObject* o = todo.back();
      todo.pop_back();
      const std::string p = o->path();
      if (p == path || (p.size() > path.size() && p.ends_with("/" + path))) return o;
      todo.insert(todo.end(), o->children().begin(), o->children().end());
    }
    return nullptr;
  }
  bool Open(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  // A tap on a button once its dialog takes presses.
  void Tap(const std::string& path) {
    GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    Button* b = o->GetComponent<Button>();
    ASSERT_TRUE(UI::Tap(*b)) << path;
    engine->Frame(kDt);
  }
  void OpenFromMenu() {
    Load("MainMenu");
    Run(4);  // past the menu's own back-key guard
    Tap("Canvas/Buttons/Options");
    ASSERT_TRUE(Open("OptionsDialog"));
    Run(1);  // past the dialog's first moments
  }
  std::string Shown(const std::string& row) {
    GameObject* value = Find("OptionsDialog/Panel/" + row + "/Value");
    if (!value) return "?";
    if (auto* t = value->GetComponent<Text>()) return t->text;
    return value->FindChild("Label")->GetComponent<Text>()->text;
  }
  int Stored(const char* key) { return engine->settings().GetInt(key, -999); }
};

// The back key reaches the panel through the focus navigation where there is
// one (a desktop window, a browser) and through the panel itself where not (a phone).
TEST_F(OptionsPanel, FromTheMainMenuTheBackKeyClosesItAndNothingElse) {
  for (bool nav : {true, false}) {
    SCOPED_TRACE(nav ? "focus navigation" : "no focus navigation");
    Start(true, R"({"Help": 1})", nav);
    OpenFromMenu();
    // Only the panel's buttons take the focus while it is open.
    for (Button* b : UI::ReachableButtons()) EXPECT_NE(b->gameObject().path().find("OptionsDialog"), std::string::npos);
    Key("escape");
    EXPECT_FALSE(Open("OptionsDialog"));
    Run(0.5f);
    EXPECT_FALSE(Open("ExitDialog")) << "the back key that closed the panel also opened the exit dialog";
    // With the panel gone the back key is the menu's again.
    Key("escape");
    EXPECT_TRUE(Open("ExitDialog"));
  }
}

TEST_F(OptionsPanel, TheBackKeyInThePanelsFirstMomentsLeavesEverythingAsItIs) {
  for (bool nav : {true, false}) {
    SCOPED_TRACE(nav ? "focus navigation" : "no focus navigation");
    Start(true, R"({"Help": 1})", nav);
    Load("MainMenu");
    Run(4);
    Tap("Canvas/Buttons/Options");
    Key("escape");  // the panel's Back does not take it yet
    EXPECT_TRUE(Open("OptionsDialog"));
    EXPECT_FALSE(Open("ExitDialog"));
    Run(1);
    Tap("OptionsDialog/Panel/Back");
    EXPECT_FALSE(Open("OptionsDialog"));
    EXPECT_FALSE(Open("ExitDialog"));
  }
}

TEST_F(OptionsPanel, FromThePauseDialogTheRunStaysPausedUntilResumed) {
  for (bool nav : {true, false}) {
    SCOPED_TRACE(nav ? "focus navigation" : "no focus navigation");
    Start(true, R"({"Help": 1})", nav);
    Load("Level");
    Run(6.5f);
    ASSERT_TRUE(Constansts::isGameStarted);
    Key("escape");
    Run(1);
    ASSERT_TRUE(Open("PauseDialog"));
    Tap("PauseDialog/Panel/Options");
    ASSERT_TRUE(Open("OptionsDialog"));
    Key("escape");  // in its first moments: refused by the panel
    EXPECT_TRUE(Open("OptionsDialog"));
    Run(1);
    Key("escape");
    EXPECT_FALSE(Open("OptionsDialog"));
    Run(1);
    EXPECT_TRUE(Open("PauseDialog"));
    EXPECT_TRUE(Constansts::isGamePaused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    if (!nav) continue;  // a phone's back key leaves the pause dialog to its buttons
    Key("escape");
    Run(1);
    EXPECT_FALSE(Open("PauseDialog"));
    EXPECT_FALSE(Constansts::isGamePaused);
  }
}

TEST_F(OptionsPanel, EachPressIsStoredAndAppliedAtOnce) {
  Start(true);
  OpenFromMenu();
  Tap("OptionsDialog/Panel/Music/Down");
  Tap("OptionsDialog/Panel/Music/Down");
  EXPECT_EQ(Stored(keys::kMusicVolume), 80);
  EXPECT_FLOAT_EQ(audio.of(AudioGroup::Music), 0.8f);
  EXPECT_EQ(Shown("Music"), "80%");
  Tap("OptionsDialog/Panel/Effects/Up");  // already full
  Tap("OptionsDialog/Panel/Effects/Down");
  EXPECT_EQ(Stored(keys::kEffectsVolume), 90);
  EXPECT_FLOAT_EQ(audio.of(AudioGroup::Effects), 0.9f);
  EXPECT_FLOAT_EQ(audio.of(AudioGroup::Music), 0.8f);

  Tap("OptionsDialog/Panel/Fullscreen/Value");
  EXPECT_EQ(Stored(keys::kFullscreen), 1);
  EXPECT_TRUE(engine->application().fullscreen);
  EXPECT_EQ(Shown("Fullscreen"), "ON");

  // The menu was loaded without the boot screen: the engine's own vertical sync is in effect.
  EXPECT_EQ(Shown("FrameRate"), "VSYNC");
  Tap("OptionsDialog/Panel/FrameRate/Value");
  EXPECT_EQ(Stored(keys::kFramePacing), 30);
  EXPECT_EQ(engine->application().framePacing, 30);
  EXPECT_EQ(Shown("FrameRate"), "30 FPS");

  EXPECT_EQ(Shown("Quality"), "AUTO");
  Tap("OptionsDialog/Panel/Quality/Value");
  EXPECT_EQ(Stored(keys::kRenderScale), 50);
  EXPECT_DOUBLE_EQ(engine->application().renderScale, 0.5);
  EXPECT_EQ(Shown("Quality"), "50%");

  // On disk by the end of the frame, and the sound switch untouched.
  Run(0.1f);
  SettingsStore reread(path.string(), GameSettingKeys());
  EXPECT_EQ(reread.GetInt(keys::kMusicVolume, -1), 80);
  EXPECT_EQ(reread.GetInt(keys::kRenderScale, -1), 50);
  EXPECT_FALSE(reread.HasKey(keys::kSfx));
}

TEST_F(OptionsPanel, APhoneBuildHasTheVolumesOnly) {
  Start(false);
  OpenFromMenu();
  EXPECT_NE(Find("OptionsDialog/Panel/Music/Down"), nullptr);
  EXPECT_NE(Find("OptionsDialog/Panel/Effects/Up"), nullptr);
  for (const char* row : {"Fullscreen", "FrameRate", "Quality"})
    EXPECT_EQ(Find(std::string("OptionsDialog/Panel/") + row), nullptr) << row;
  EXPECT_NE(Find("OptionsDialog/Panel/Back"), nullptr);
}

TEST_F(OptionsPanel, StoredValuesApplyAndUnusableOnesAreIgnoredWithAMessage) {
  Start(true, R"({"MusicVolume": 250, "EffectsVolume": 40, "RenderScale": 30, "FramePacing": 120,
                  "Fullscreen": 3, "WindowWidth": -5, "WindowHeight": 600, "WindowX": 10, "WindowY": 10})");
  ::testing::internal::CaptureStderr();
  options::ApplyStored(true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const ApplicationState& app = engine->application();
  EXPECT_FLOAT_EQ(audio.of(AudioGroup::Music), 1.0f);
  EXPECT_FLOAT_EQ(audio.of(AudioGroup::Effects), 0.4f);
  EXPECT_EQ(app.framePacing, 120);
  EXPECT_DOUBLE_EQ(app.renderScale, kRenderScaleDefault);
  EXPECT_FALSE(app.fullscreen);
  EXPECT_EQ(app.window.width, 0) << "a window with a corrupt width is not restored";
  for (const char* key : {"MusicVolume", "RenderScale", "Fullscreen", "WindowWidth"})
    EXPECT_NE(err.find(std::string("\"") + key + "\""), std::string::npos) << key << " in: " << err;
  // Nothing is rewritten: the player's file keeps what it held.
  EXPECT_EQ(Stored(keys::kMusicVolume), 250);
  EXPECT_EQ(Stored(keys::kWindowWidth), -5);
}

}  // namespace
}  // namespace flume
