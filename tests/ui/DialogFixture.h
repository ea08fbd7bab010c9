#pragma once
// A small "Level" scene around the real dialogs: the HUD (score, best, coin
// counter, pause button), the score script, the run manager with one rider on
// a long straight path, the gameplay music and the ads facade, plus minimal
// "LoadingScene", "MainMenu" and "LevelSelection" scenes so the dialogs can
// leave the run and come back.

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "core/CharacterCollisionScript.h"
#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/RunState.h"
#include "core/GameManagerScript.h"
#include "core/ScoreScript.h"
#include "platform/EngineFixture.h"
#include "platform/WaypointPath.h"
#include "scenes/LevelDialogs.h"
#include "ui/LevelFailScript.h"
#include "ui/PauseScript.h"
#include "ui/RateScript.h"
#include "ui/WatchVideoDialogScript.h"

namespace flume::testing::dialog_tests {

// Loads whatever the run-state record names, one frame after it starts.
class TestLoader : public Script {
 public:
  std::string TypeName() const override { return "TestLoader"; }
  void Start() override { Scenes::Load(Constansts::SceneToLoad); }
};

// A facade that has a video and, when asked for one, "plays" it for
// `videoSeconds` of game time and then calls the caller back by name.
class VideoAdsDouble : public AdsManager {
 public:
  float videoSeconds = 1;
  bool callsBack = true;
  std::string TypeName() const override { return "VideoAdsDouble"; }
  bool IsVideoNetworkAdAvailable() override {
    Report("IsVideoNetworkAdAvailable");
    return true;
  }
  void ShowVideoNetworkAd(GameObject* caller, bool isRewarded) override {
    Report("ShowVideoNetworkAd", {caller ? caller->name() : "", isRewarded ? "true" : "false"});
    if (callsBack) StartSequence(Watch(Ref<GameObject>(caller)));
  }

 private:
  Sequence Watch(Ref<GameObject> caller) {
    co_await Wait(videoSeconds);
    Objects::SendMessage(caller.get(), "CallBackMethod");
  }
};

class DialogTest : public EngineTest {
 protected:
  // The dialogs as a phone has them, the rate prompt included.
  SilentPhoneSide phone;
  Android::ScopedBackend phoneSide{&phone};
  // Filled by every build of "Level".
  LevelDialogs dialogs;
  GameObject* hud = nullptr;
  ScoreScript* score = nullptr;
  GameManagerScript* manager = nullptr;
  GameObject* rider = nullptr;
  PathMover* mover = nullptr;
  CharacterCollisionScript* collision = nullptr;
  GameObject* lane = nullptr;  // where the hurdles of Crash() stand
  Text* hudCoins = nullptr;
  Button* hudPause = nullptr;
  AudioSource* music = nullptr;
  AdsManager* ads = nullptr;
  int levelBuilds = 0;

  // Which facade the scene carries.
  std::function<AdsManager*(GameObject*)> makeAds = [](GameObject* o) {
    return o->AddComponent<AdsManager>();
  };

  static constexpr float kDt = 0.05f;
  // Countdown 4 s, camera 1 s, the rider's own 0.5 s, and a little more.
  static constexpr float kStartUp = 6;

  void SetUp() override {
    ResetRunState();
    Settings::SetInt("Help", 1);  // straight to the countdown

    Scenes::Register("MainMenu", 1, [] { Objects::Create("MainMenuMarker"); });
    Scenes::Register("LoadingScene", 2, [] { Objects::Create("Loader")->AddComponent<TestLoader>(); });
    Scenes::Register("LevelSelection", 4, [] { Objects::Create("LevelSelectionMarker"); });
    Scenes::Register("Level", 5, [this] { BuildLevel(); });
  }

  void BuildLevel() {
    ++levelBuilds;
    GameObject* adsObject = Objects::Create("AdsManager");
    ads = makeAds(adsObject);

    GameObject* musicObject = Objects::Create("GamePlaySound");
    music = musicObject->AddComponent<AudioSource>();
    music->clip = "gameplay_music";
    music->loop = true;

    GameObject* canvas = Objects::Create("Canvas");
    canvas->AddComponent<Canvas>();
    hud = Objects::Create("HUD", canvas);
    auto label = [&](const char* name, const char* text) {
      GameObject* o = Objects::Create(name, hud);
      o->AddComponent<UIRect>();
      auto* t = o->AddComponent<Text>();
      t->text = text;
      return t;
    };
    Text* scoreLabel = label("Score", "0");
    Text* bestLabel = label("Best", "0");
    hudCoins = label("Coins", "0");
    GameObject* pauseObject = Objects::Create("Pause", hud);
    pauseObject->AddComponent<UIRect>();
    hudPause = pauseObject->AddComponent<Button>();

    GameObject* scoreObject = Objects::Create("ScoreKeeper");
    score = scoreObject->AddComponent<ScoreScript>();
    score->scoreText = scoreLabel;
    score->highScoreText = bestLabel;
    score->scoreIncFactor = 1;

    GameObject* path = Objects::Create("Path");
    path->AddComponent<WaypointPath>();
    for (int i = 0; i <= 40; ++i)
      Objects::Create(std::string("W").append(std::to_string(i)), path)->transform().SetLocalPosition(Vec3(0, 0, 50.0f * i));
    rider = Objects::Create("Rider");
    mover = rider->AddComponent<PathMover>();
    mover->SetPath(path);
    rider->AddComponent<AudioSource>()->clip = "rider_loop";
    auto* input = rider->AddComponent<CharacterInputScript>();
    collision = rider->AddComponent<CharacterCollisionScript>();
    collision->characterInputManager = input;
    collision->crashAudio = "crash";
    collision->waterSplash = Template{"Splash", [] { return Objects::Create("Splash"); }};
    rider->SetActive(false);
    GameObject* hurdles = Objects::Create("Hurdles");
    hurdles->transform().SetLocalPosition(Vec3(0, 0, -100));  // well away from the rider
    Objects::Create("Lane0", hurdles);
    lane = Objects::Create("Lane1", hurdles);

    GameObject* managerObject = Objects::Create("GameManager");
    manager = managerObject->AddComponent<GameManagerScript>();
    manager->characters = {&rider->transform()};
    manager->scoreScript = score;
    manager->gameplayUI = hud;

    dialogs = BuildLevelDialogs(canvas);
    score->pauseDialog = dialogs.pauseDialog;
    collision->gamePlayUI = hud;
    collision->coinsText = hudCoins;
    collision->gameManager = manager;
    collision->levelFailedDialog = dialogs.levelFailedDialog;
    collision->watchAdDialogScript = dialogs.watchVideoDialog;
    WireLevelDialogs(dialogs, LevelDialogsRefs{.gamePlayUI = hud,
                                               .scoreScript = score,
                                               .gameManager = manager,
                                               .gameCoinsText = hudCoins,
                                               .hudPauseButton = hudPause});
  }

  void LoadLevel() {
    Scenes::Load("Level");
    engine.ApplySceneLoad();
  }
  // Loads "Level" and runs until the rider is under way.
  void StartRun() {
    LoadLevel();
    RunFor(kStartUp);
  }

  void Frames(int n, float dt = kDt) { EngineTest::Frames(n, dt); }
  // Runs frames until `seconds` of unscaled time have passed.
  void RunFor(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
  void PressKey(const std::string& key) {
    engine.SetInput(InputFrame{.keysDown = {key}});
    engine.Frame(kDt);
  }

  // The rider runs into a hurdle as the trigger handler passes it on: the
  // hurdle recorded, the path mover paused, then the crash.
  void Crash() {
    GameObject* hurdle = Objects::Create("Hurdle", lane);
    hurdle->SetTag("Hurdle");
    collision->collidedHurdle = hurdle;
    mover->Pause(0);
    collision->ShowCrash(*hurdle);
  }
  // A crash and the game over 2 s later; returns the game time it took.
  double CrashToGameOver() {
    const double t0 = Time::time();
    Crash();
    for (int i = 0; i < 100 && !Constansts::isGameOver; ++i) engine.Frame(kDt);
    return Time::time() - t0;
  }

  // Sets the run's score as the score script would have shown it.
  void SetScore(float value) {
    score->score = value;
    score->scoreText->text = ScoreScript::Format(value);
  }

  static Button* ButtonAt(GameObject* root, const char* path) {
    GameObject* o = root ? root->FindChild(path) : nullptr;
    return o ? o->GetComponent<Button>() : nullptr;
  }
  static void Click(GameObject* root, const char* path) {
    Button* b = ButtonAt(root, path);
    ASSERT_NE(b, nullptr) << path;
    b->Click();
  }
  static std::string TextAt(GameObject* root, const char* path) {
    GameObject* o = root->FindChild(path);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>";
  }

  // Analytics events passed to the facade, in order.
  std::vector<std::string> LoggedEvents() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("ads"))
      if (f["op"] == "LogEvent") out.push_back(f["args"][0].get<std::string>());
    return out;
  }
  size_t AdsCalls(const std::string& op) const {
    size_t n = 0;
    for (auto& f : trace.Of("ads"))
      if (f["op"] == op) ++n;
    return n;
  }
  // Sound operations on sources whose object path ends with `object`.
  std::vector<std::string> SoundsOn(const std::string& object) const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("sound")) {
      const std::string path = f["object"].get<std::string>();
      if (path.size() >= object.size() && path.compare(path.size() - object.size(), object.size(), object) == 0)
        out.push_back(f["op"].get<std::string>() + ":" + f["clip"].get<std::string>());
    }
    return out;
  }
  // Values written under a settings key, in order.
  std::vector<int> Writes(const std::string& key) const {
    std::vector<int> out;
    for (auto& f : trace.Of("setting"))
      if (f["key"] == key) out.push_back(f["value"].get<int>());
    return out;
  }
  void ClearTrace() { trace.events.clear(); }
};

}  // namespace flume::testing::dialog_tests
