// Scene data of the advert bridge (its object and dialogs) and of the ad
// test screen "AdViewScene".

#include "scenes/AdBridgeScene.h"

#include <string>

#include "ads/AdEmpty.h"
#include "ads/AdMessages.h"
#include "ads/AdsManager.h"
#include "ads/FBBannerAd.h"
#include "ads/FBInterstitialAd.h"
#include "ads/MyLibCaller.h"
#include "ads/TestScript.h"
#include "ads/VideoAdsRewardedButton.h"
#include "ads/VideoAdsScript.h"
#include "ads/plat.h"
#include "platform/Api.h"
#include "scenes/SceneKit.h"

namespace flume {

namespace {

// Tinting the plain white sprite with this gives black at 60%, so 40% of the screen below still
// shows through.
constexpr Vec4 kBackdrop{0, 0, 0, 0.6f};
constexpr Vec4 kGold{1, 0.85f, 0.25f, 1};
constexpr Vec4 kInk{0.86f, 0.95f, 1, 1};
// Above every screen's own canvas, below the Android side's covering adverts.
constexpr int kBridgeCanvasOrder = 100;

// Returns the Button rather than its object, so a caller can set the role or bind a handler
// directly. The label takes the button's own size and sits at its centre.
Button* LabelledButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                       const std::string& sprite, const std::string& text) {
  GameObject* o = kit::UIButton(name, parent, pos, size, sprite);
  kit::UILabel("Label", o, Vec2(0), size, text, 64);
  return o->GetComponent<Button>();
}

// A modal dialog: a dimmed full-screen backdrop that keeps touches off the
// screen below, a panel with a title, and the No and Yes buttons.
GameObject* ModalDialog(const std::string& name, GameObject* holder, const std::string& title,
                   const std::string& noText, const std::string& yesText) {
  // The root carries the Dialog component, and everything else hangs below it, so switching the
  // root on or off shows or hides the whole dialog.
  GameObject* root = kit::Stretch(kit::UIElement(name, holder, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight)));
  root->AddComponent<Dialog>();
  kit::Stretch(kit::UIImage("Backdrop", root, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "white", kBackdrop))
      ->GetComponent<Image>()
      ->raycastTarget = true;
  kit::UIImage("Panel", root, Vec2(0, 40), Vec2(900, 900), "panel");
  kit::UIImage("Icon", root, Vec2(0, 330), Vec2(170, 170), "icon_play");
  kit::UILabel("Title", root, Vec2(0, 170), Vec2(820, 110), title, 76, kGold);
  // Only No is given the Back role. The pair sits side by side inside the 900 wide panel: at x
  // -200 and 200 with width 340 they span -370 to -30 and 30 to 370, a gap of 60.
  LabelledButton("Button_No", root, Vec2(-200, -260), Vec2(340, 150), "button_red", noText)->role =
      ButtonRole::Back;
  LabelledButton("Button_Yes", root, Vec2(200, -260), Vec2(340, 150), "button_green", yesText);
  return root;
}

}  // namespace

// Builds the bridge object with its two scripts on the root and both dialogs under a canvas of its
// own. The dialogs are left inactive, so neither covers a screen until something activates it. The
// object and child names are the handles other code can look them up by, so renaming one needs a
// search for its users.
GameObject* BuildAdEmptyObject() {
  GameObject* root = Objects::Create(kAdBridgeObjectName);
  root->AddComponent<AdEmpty>();
  root->AddComponent<MyLibCaller>();

  GameObject* canvas = Objects::Create("CustomCanvas", root);
  canvas->SetTag("CustomCanvas");
  canvas->AddComponent<Canvas>()->sortOrder = kBridgeCanvasOrder;
  canvas->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  GameObject* holder = kit::Stretch(kit::UIElement("Panel", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight)));

  GameObject* loop = ModalDialog("LoopDialog", holder, "FREE BONUS!", "NO", "WATCH");
  kit::UILabel("Text", loop, Vec2(0, 10), Vec2(800, 200), "Watch a short video\nfor a bonus?", 54, kInk);
  loop->SetActive(false);

  GameObject* reward = ModalDialog("RewardDialog", holder, "REWARD", "NO", "WATCH");
  kit::UILabel("Text_Dialog", reward, Vec2(0, 10), Vec2(800, 200), "", 54, kInk);
  reward->SetActive(false);
  return root;
}

GameObject* BuildOppoMoreGamesButton(GameObject* parent, Vec2 center) {
  GameObject* o = kit::UIButton("OppoMoreGames", parent, center, Vec2(170, 170), "button_round", "icon_more",
                                Vec4(1, 0.85f, 0.3f, 1));
  // The label hangs just under the button: the button reaches down to -85, and a 60 high label
  // centred at -115 starts exactly there.
  kit::UILabel("Label", o, Vec2(0, -115), Vec2(260, 60), "MORE FUN", 38, kGold);
  // The bridge is looked up at each click, not captured when the button is built. The button may
  // therefore be made before the bridge exists, and a click without one does nothing.
  o->GetComponent<Button>()->AddClickHandler([] {
    if (AdEmpty* bridge = AdEmpty::Instance.get()) bridge->ADShowMoreExciting();
  });
  o->AddComponent<plat>();
  return o;
}

// ---- "AdViewScene" ----

namespace {

// Shows on the test screen what the wrappers hold and the last report they
// sent to their object, so the effect of every button can be seen.
class AdStatusBoard : public Script {
 public:
  Ref<FBBannerAd> banner;
  Ref<FBInterstitialAd> interstitial;
  Ref<Text> label;
  std::string lastReport = "none yet";

  std::string TypeName() const override { return "AdStatusBoard"; }
  const MessageTable& Messages() const override {
    // Built once and shared by all instances. The wrappers report to their own object, so the
    // board has to sit on the same object as they do to receive these.
    static const MessageTable t{On(messages::kBannerLoaded, &AdStatusBoard::BannerLoaded),
                                On(messages::kBannerFailed, &AdStatusBoard::BannerFailed),
                                On(messages::kInterstitialFailed, &AdStatusBoard::InterstitialFailed),
                                On(messages::kInterstitialNotLoaded, &AdStatusBoard::NotLoadedYet)};
    return t;
  }
  void BannerLoaded() { lastReport = "BannerLoaded"; }
  void BannerFailed() { lastReport = "OnFBBannerFailed"; }
  void InterstitialFailed() { lastReport = "OnInterstitialFailed"; }
  void NotLoadedYet() { lastReport = "FBInterstitialFailed (load one first)"; }

  // Rebuilds the whole text each frame by polling the wrappers; only the last report arrives by
  // message. A null wrapper reads as "none", the same as one that holds no advert.
  void Update() override {
    Text* t = label.get();
    if (!t) return;
    std::string b = "none";
    if (FBBannerAd* s = banner.get(); s && s->adView) {
      // Names where the next move goes, not where the banner is now: Custom gives "top", Top gives
      // "bottom" and any other position "offset". This has to agree with the order
      // FBBannerAd::ChangePosition steps through.
      const char* next = s->currentAdViewPosition == AdPosition::Custom ? "top"
                         : s->currentAdViewPosition == AdPosition::Top  ? "bottom"
                                                                        : "offset";
      // A view that exists but is not loaded may be still loading or have failed; the flag cannot
      // tell which, so the text names both.
      b = s->isAdLoaded ? std::string("loaded; MOVE puts it at the ") + next : "loading or failed";
    }
    std::string i = "none";
    if (FBInterstitialAd* s = interstitial.get(); s && s->interstitialAd)
      i = s->isLoaded ? "loaded, ready to show" : "not loaded";
    t->text = "Banner: " + b + "\nInterstitial: " + i + "\nLast report: " + lastReport;
  }
};

// Runs a script's method on each click. The handler holds a Ref and checks it, so a click after
// the script is gone does nothing. T is deduced from both the pointer and the method, so a method
// inherited from a base class will not compile here without a cast.
template <class T>
void Bind(Button* button, T* script, void (T::*op)()) {
  Ref<T> ref(script);
  button->AddClickHandler([ref, op] {
    if (T* s = ref.get()) (s->*op)();
  });
}

// The ink colour depends on an exact match with the sprite name "button"; any other sprite gets
// white letters, so a new pale sprite would need its own case.
Button* TestButton(const std::string& name, GameObject* parent, Vec2 pos, const std::string& sprite,
                   const std::string& text) {
  GameObject* o = kit::UIButton(name, parent, pos, Vec2(460, 120), sprite);
  // Dark letters on the plain white button, white on the coloured ones.
  const Vec4 ink = sprite == "button" ? Vec4(0.08f, 0.14f, 0.3f, 1) : Vec4(1);
  kit::UILabel("Label", o, Vec2(0), Vec2(440, 110), text, 38, ink);
  return o->GetComponent<Button>();
}

// The facade the panel drives: the surviving one, or a copy for this screen.
AdsManager* FindOrMakeFacade() {
  // Looks by name first, so a facade that outlived a scene load is reused instead of doubled. The
  // result is null when there is neither an object nor a template, or when the object lacks the
  // component.
  GameObject* found = Objects::Find("AdsManager");
  if (!found) {
    if (Template t = Templates::Load("Prefabs/AdsManager")) {
      found = Objects::Instantiate(t);
      // The copy takes the name searched for above, so a later call can find it.
      if (found) found->SetName("AdsManager");
    }
  }
  return found ? found->GetComponent<AdsManager>() : nullptr;
}

// Builds the screen from top to bottom: title, network panel, status text, facade panel, Back
// button. The scripts are created before the buttons that drive them, because Bind needs their
// pointers.
void BuildAdView() {
  GameObject* canvas = Objects::Create("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  kit::Cover(kit::UIImage("Background", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "bg_menu_2"));
  kit::Stretch(
      kit::UIImage("Shade", canvas, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "white", Vec4(0.02f, 0.1f, 0.22f, 0.55f)));
  kit::UILabel("Title", canvas, Vec2(0, 700), Vec2(1000, 130), "AD TEST", 100, kGold);

  // The ad network wrappers and the video shells, on an object of their own.
  GameObject* networks = Objects::Create("AdNetworks");
  auto* banner = networks->AddComponent<FBBannerAd>();
  banner->bannerID = "flume-test-banner";
  auto* inter = networks->AddComponent<FBInterstitialAd>();
  inter->interID = "flume-test-interstitial";
  networks->AddComponent<VideoAdsScript>();
  auto* board = networks->AddComponent<AdStatusBoard>();
  board->banner = banner;
  board->interstitial = inter;

  GameObject* net = kit::UIImage("Network", canvas, Vec2(0, 270), Vec2(1020, 620), "panel");
  kit::UILabel("Caption", net, Vec2(0, 250), Vec2(960, 80), "AD NETWORK", 56, kGold);
  // Both panels use two columns at x -245 and 245. With buttons 460 wide these span -475 to -15
  // and 15 to 475, which fits the panel's half width of 510 and leaves a gap of 30.
  Bind(TestButton("LoadBanner", net, Vec2(-245, 130), "button_green", "LOAD BANNER"), banner, &FBBannerAd::LoadBanner);
  Bind(TestButton("ChangePosition", net, Vec2(245, 130), "button_blue", "MOVE BANNER"), banner, &FBBannerAd::ChangePosition);
  Bind(TestButton("DestroyBanner", net, Vec2(-245, -10), "button_red", "DESTROY BANNER"), banner, &FBBannerAd::DestroyBanner);
  Bind(TestButton("NextScene", net, Vec2(245, -10), "button_yellow", "RELOAD SCREEN"), inter, &FBInterstitialAd::NextScene);
  Bind(TestButton("LoadInterstitial", net, Vec2(-245, -150), "button_green", "LOAD INTERSTITIAL"), inter,
       &FBInterstitialAd::LoadInterstitial);
  Bind(TestButton("ShowInterstitial", net, Vec2(245, -150), "button_blue", "SHOW INTERSTITIAL"), inter,
       &FBInterstitialAd::ShowInterstitial);

  GameObject* status = kit::UILabel("Status", canvas, Vec2(0, -120), Vec2(1000, 200), "", 42, kInk);
  // The board was added before this label existed; its Update returns early while the label is
  // unset.
  board->label = status->GetComponent<Text>();

  // The test panel, driving the (inert) ads facade.
  GameObject* facade = kit::UIImage("Facade", canvas, Vec2(0, -520), Vec2(1020, 560), "panel");
  kit::UILabel("Caption", facade, Vec2(0, 220), Vec2(960, 80), "ADS FACADE", 56, kGold);
  auto* test = facade->AddComponent<TestScript>();
  test->adsManager = FindOrMakeFacade();
  // LoadBanner, LoadInterstitial and ShowInterstitial are button names in both panels, so only the
  // parent in the path, Network or Facade, tells them apart.
  Bind(TestButton("LoadBanner", facade, Vec2(-245, 100), "button", "REQUEST BANNER"), test, &TestScript::LoadBanner);
  Bind(TestButton("ShowBanner", facade, Vec2(245, 100), "button", "SHOW BANNER"), test, &TestScript::ShowBanner);
  Bind(TestButton("HideBanner", facade, Vec2(-245, -30), "button", "HIDE BANNER"), test, &TestScript::HideBanner);
  Bind(TestButton("LoadInterstitial", facade, Vec2(245, -30), "button", "REQUEST INTER."), test,
       &TestScript::LoadInterstitial);
  Bind(TestButton("ShowInterstitial", facade, Vec2(-245, -160), "button", "SHOW INTER."), test,
       &TestScript::ShowInterstitial);
  // Kept in a variable because this button gets a second script and a second click handler: one
  // click calls both TestScript::ShowVideAd and VideoAdsRewardedButton::ShowAd.
  Button* video = TestButton("ShowVideAd", facade, Vec2(245, -160), "button", "SHOW VIDEO");
  Bind(video, test, &TestScript::ShowVideAd);
  auto* rewarded = video->gameObject().AddComponent<VideoAdsRewardedButton>();
  rewarded->zoneId = std::string();  // no video zone in this build
  Bind(video, rewarded, &VideoAdsRewardedButton::ShowAd);

  // The way out: a plain engine action, the screen has no game script of its own.
  GameObject* back = kit::UIButton("Back", canvas, Vec2(-420, -860), Vec2(170, 170), "button_round", "icon_back");
  // The scene is asked for by name, so this depends on one being registered as "MainMenu".
  back->GetComponent<Button>()->AddClickHandler([] { Scenes::Load("MainMenu"); });
  back->GetComponent<Button>()->role = ButtonRole::Back;
}

}  // namespace

// Hands over the builder without calling it; the screen's objects are made only when BuildAdView
// runs.
void RegisterAdViewScene() { Scenes::Register("AdViewScene", kAdViewSceneIndex, BuildAdView); }

}  // namespace flume
