// The keyboard and gamepad focus: reading order, taps through the pointer's
// route, the back and pause keys, dialogs over a screen, the press guard of a
// dialog that has just come up, and the lean keys.

#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

class FocusTest : public EngineTest {
 protected:
  GameObject* canvas = nullptr;
  std::vector<std::string> log;

  void SetUp() override {
    engine.focus().enabled = true;
    Build([&] {
      canvas = Objects::Create("Canvas");
      canvas->AddComponent<Canvas>();
    });
  }
  Button* MakeButton(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size = {200, 100}) {
    GameObject* o = Objects::Create(name, parent);
    o->transform().SetLocalPosition({centre, 0});
    o->AddComponent<UIRect>()->size = size;
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->AddPressHandler([this, name] { log.push_back(name + " press"); });
    b->AddReleaseHandler([this, name] { log.push_back(name + " release"); });
    b->AddClickHandler([this, name] { log.push_back(name + " click"); });
    return b;
  }
  // A modal layer over the whole canvas: a backdrop that blocks what lies below.
  GameObject* MakeDialog(const std::string& name) {
    GameObject* d = Objects::Create(name, canvas);
    d->AddComponent<UIRect>()->size = {kCanvasWidth, kCanvasHeight};
    d->AddComponent<Image>();
    d->AddComponent<Dialog>();
    return d;
  }
  void Keys(std::vector<std::string> keys, bool unattended = false) {
    InputFrame in;
    in.keysDown = std::move(keys);
    in.unattended = unattended;
    engine.SetInput(in);
    engine.Frame(kDt);
  }
  std::string Focused() {
    Button* b = engine.focus().focused();
    return b ? b->gameObject().name() : "none";
  }
  void TouchAt(TouchPhase phase, Vec2 canvasPoint) {
    InputFrame in;
    in.touches.push_back({0, canvasPoint + Vec2(kCanvasWidth, kCanvasHeight) * 0.5f, phase});
    engine.SetInput(in);
    engine.Frame(kDt);
  }
};

TEST_F(FocusTest, ArrowsMoveInReadingOrderAndUpDownKeepTheColumn) {
  // Rows: A B / C / D E F, given out of order; a label-sized child is no button.
  MakeButton("F", canvas, {300, -300});
  MakeButton("C", canvas, {0, 0});
  MakeButton("B", canvas, {200, 310});
  MakeButton("A", canvas, {-200, 300});
  MakeButton("E", canvas, {0, -300});
  MakeButton("D", canvas, {-300, -300});
  EXPECT_EQ(Focused(), "none");  // nothing shows until a key is used
  const std::vector<std::pair<std::string, std::string>> steps{
      {"down", "A"},  // the first key shows the focus where it starts
      {"right", "B"}, {"right", "C"}, {"left", "B"},
      {"down", "C"},  {"down", "E"},  {"down", "A"},  // wraps to the top row, nearest across
      {"up", "D"},    {"left", "C"},  {"left", "B"},  {"left", "A"}, {"left", "F"},
  };
  for (const auto& [key, expected] : steps) {
    Keys({key});
    EXPECT_EQ(Focused(), expected) << "after " << key;
  }
  // The pointer going down hides the focus.
  TouchAt(TouchPhase::Began, {900, 900});
  EXPECT_EQ(Focused(), "none");
}

TEST_F(FocusTest, ReturnAndSpaceTapTheFocusedButtonAsThePointerDoes) {
  MakeButton("Play", canvas, {0, 100});
  MakeButton("Other", canvas, {0, -100});
  Keys({"return"});  // no focus yet: only shows it
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Focused(), "Play");
  Keys({"return"});
  EXPECT_EQ(log, (std::vector<std::string>{"Play press", "Play release", "Play click"}));
  log.clear();
  Keys({"down"});
  Keys({"space"});
  EXPECT_EQ(log, (std::vector<std::string>{"Other press", "Other release", "Other click"}));
  // A focused button that stops taking presses loses the focus; the key
  // that finds it gone only shows where the focus went.
  log.clear();
  engine.focus().focused()->interactable = false;
  Keys({"return"});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Focused(), "Play");
  Keys({"return"});
  EXPECT_EQ(log, (std::vector<std::string>{"Play press", "Play release", "Play click"}));
}

TEST_F(FocusTest, ADialogTakesTheFocusAndTheBackKeyUntilItCloses) {
  Button* screenBack = MakeButton("ScreenBack", canvas, {-400, 800});
  screenBack->role = ButtonRole::Back;
  MakeButton("Play", canvas, {0, 0});
  MakeButton("Options", canvas, {0, -300});
  Keys({"escape"});
  EXPECT_EQ(log.back(), "ScreenBack click");
  Keys({"down"});
  EXPECT_EQ(Focused(), "Play");  // a fresh focus skips the way out
  Keys({"down"});
  EXPECT_EQ(Focused(), "Options");

  GameObject* dialog = MakeDialog("Exit");
  MakeButton("Quit", dialog, {0, 100});
  Button* stay = MakeButton("Stay", dialog, {0, -100});
  stay->role = ButtonRole::Back;
  stay->focusFirst = true;
  Keys({});
  EXPECT_EQ(Focused(), "Stay");
  Keys({"up"});
  EXPECT_EQ(Focused(), "Quit");  // only the dialog's buttons take the focus
  Keys({"up"});
  EXPECT_EQ(Focused(), "Stay");
  Frames(40);  // past the dialog's first moments
  log.clear();
  Keys({"escape"});
  EXPECT_EQ(log, (std::vector<std::string>{"Stay press", "Stay release", "Stay click"}));

  // A dialog over the dialog, then each closing gives back the focus it took.
  GameObject* sure = MakeDialog("Sure");
  MakeButton("Yes", sure, {0, 0});
  Keys({});
  EXPECT_EQ(Focused(), "Yes");
  sure->SetActive(false);
  Keys({});
  EXPECT_EQ(Focused(), "Stay");
  dialog->SetActive(false);
  Keys({});
  EXPECT_EQ(Focused(), "Options");  // where the player was, not the screen's first button

  // Once the pointer is used, a dialog's closing no longer brings back an old focus.
  dialog->SetActive(true);
  Keys({});
  EXPECT_EQ(Focused(), "Stay");
  TouchAt(TouchPhase::Began, {0, 600});
  TouchAt(TouchPhase::Ended, {0, 600});
  Keys({"down"});
  EXPECT_EQ(Focused(), "Stay");
  dialog->SetActive(false);
  Keys({});
  EXPECT_EQ(Focused(), "Play");
}

TEST_F(FocusTest, ADialogRefusesPressesInItsFirstMomentsFromEveryRoute) {
  GameObject* dialog = MakeDialog("Rate");
  Button* rate = MakeButton("Rate", dialog, {0, 0});
  rate->focusFirst = true;
  dialog->SetActive(false);
  Frames(60);
  dialog->SetActive(true);
  // A click that lands as the dialog comes up is refused, press and all.
  TouchAt(TouchPhase::Began, {0, 0});
  TouchAt(TouchPhase::Ended, {0, 0});
  Keys({"return"});
  Keys({"return"});
  EXPECT_TRUE(log.empty());
  Frames(static_cast<int>(kDialogPressGuardSeconds / kDt));
  TouchAt(TouchPhase::Began, {0, 0});
  TouchAt(TouchPhase::Ended, {0, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"Rate press", "Rate release", "Rate click"}));
  log.clear();
  Keys({"return"});  // the pointer hid the focus: this one shows it
  Keys({"return"});
  EXPECT_EQ(log.size(), 3u);

  // A button outside any dialog takes a press at once.
  MakeButton("Plain", canvas, {400, 800});
  dialog->SetActive(false);
  log.clear();
  TouchAt(TouchPhase::Began, {400, 800});
  EXPECT_EQ(log, (std::vector<std::string>{"Plain press"}));
}

TEST_F(FocusTest, ThePauseButtonAnswersThePauseKeyAndAWindowLeftAlone) {
  Button* pause = MakeButton("Pause", canvas, {450, 850});
  pause->role = ButtonRole::Pause;
  Keys({"down"});
  EXPECT_EQ(Focused(), "none");  // the Pause button has its own keys, no focus
  Keys({"pause"});
  EXPECT_EQ(log.back(), "Pause click");
  log.clear();
  // Away: tapped once, not again until the player is back and leaves again.
  Keys({}, true);
  Keys({}, true);
  Keys({}, true);
  EXPECT_EQ(log, (std::vector<std::string>{"Pause press", "Pause release", "Pause click"}));
  Keys({});
  Keys({}, true);
  EXPECT_EQ(log.size(), 6u);
  // Covered by a dialog it cannot be reached.
  log.clear();
  MakeDialog("PauseDialog");
  Keys({}, true);
  Keys({"pause"});
  EXPECT_TRUE(log.empty());
}

TEST_F(FocusTest, ArrowsAlsoLeanOnlyWhereNavigationIsOn) {
  std::vector<std::string> seen;
  // The keys of a frame are read inside it, as the rider's script does.
  struct Probe : Script {
    std::vector<std::string>* out;
    void Update() override {
      for (const char* k : {"a", "d", "s"})
        if (Input::GetKeyDown(k)) out->push_back(k);
    }
  };
  Build([&] { Objects::Create("Probe")->AddComponent<Probe>()->out = &seen; });
  for (bool on : {true, false}) {
    engine.focus().enabled = on;
    Keys({"left", "right", "down", "up"});
    seen.push_back("|");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "d", "s", "|", "|"}));
}

}  // namespace
