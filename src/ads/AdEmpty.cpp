/*
 * Connects the game to the advertising layer: requests go out through AdvertisingSystem, answers
 * come back as named messages, and two dialogs ask the player before a reward video. One live
 * bridge is kept in Instance, and the dialog and reward code looks it up afresh each time. For a
 * reward, the action is stored in onReward, the video is requested, and ReceiveRewardFromAndroid
 * later runs the action. The Yes buttons stop time first, so every way out of a request has to set
 * the time scale back to 1.
 */
#include "ads/AdEmpty.h"

#include <utility>

#include "ads/AdvertisingSystem.h"

namespace flume {

Ref<AdEmpty> AdEmpty::Instance;
// Holds until a ChangePlatform message arrives. The value decides what ADShowNative and
// ADShowChaPing really request.
AdEmpty::platformName AdEmpty::platform = AdEmpty::platformName::VIVO;

const std::array<const char*, 8> AdEmpty::kOfferPhrases{
    "观看广告增加金币", "观看广告增加生命值", "观看广告增加钻石", "观看广告解锁皮肤",
    "观看广告免费复活", "观看广告解锁格子", "观看广告解锁角色", "观看广告解锁地图"};

// Returns the first phrase found anywhere in the text, so words around it do not matter, or null
// when none occurs. The pointer refers to a string literal and stays valid after the dialog text
// is gone.
const char* AdEmpty::MatchOffer(const std::string& dialog) {
  for (const char* phrase : kOfferPhrases)
    if (dialog.find(phrase) != std::string::npos) return phrase;
  return nullptr;
}

const MessageTable& AdEmpty::Messages() const {
  // Everything the Android side and the scene data reach by name.
  static const MessageTable t{
      On("ChangePlatform", &AdEmpty::ChangePlatform),
      On("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid),
      On("ADShowKaiPing", &AdEmpty::ADShowKaiPing),
      On("ADShowBanner", &AdEmpty::ADShowBanner),
      On("ADShowReward", &AdEmpty::ADShowReward),
      On("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime),
      On("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber),
      On("ADShowChaPing", &AdEmpty::ADShowChaPing),
      On("ADShowQuit", &AdEmpty::ADShowQuit),
      On("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting),
      On("ADShowMobileType", &AdEmpty::ADShowMobileType),
      On("YinSiZhengCe", &AdEmpty::YinSiZhengCe),
      On("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner),
      On("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner),
      On("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd),
      On("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue),
      On("ShowLoopDialog", &AdEmpty::ShowLoopDialogMessage),
      On("ShowRewardPanel", &AdEmpty::ShowRewardPanelMessage),
      On("Btn_NoLoop", &AdEmpty::Btn_NoLoop),
      On("Btn_YesLoop", &AdEmpty::Btn_YesLoop),
      On("Btn_No", &AdEmpty::Btn_No),
      On("Btn_Yes", &AdEmpty::Btn_Yes),
  };
  return t;
}

void AdEmpty::Awake() {
  Debug::Log("awake()...");
  // A second copy, such as one from loading its scene again, destroys its own game object and
  // returns before it can replace the instance that survives loads.
  if (AdEmpty* live = Instance.get(); live && live != this) {
    Debug::Log("销毁自身");
    Objects::Destroy(&gameObject());
    return;
  }
  Debug::Log("赋值自身instance");
  Instance = this;
  Objects::DontDestroyOnLoad(&gameObject());
}

void AdEmpty::Start() {
  Debug::SetLogEnabled(false);
  Init();
}

// ---- requests ----

void AdEmpty::ADShowKaiPing() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowKaiPing_Static() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowBanner() { AdvertisingSystem::ADShowBanner(); }
void AdEmpty::ADShowBanner_Static() { AdvertisingSystem::ADShowBanner(); }

void AdEmpty::ADShowReward(const std::string& award) {
  AdTag = true;
  AdvertisingSystem::ADShowReward(award);
}

// With `apply` set, the request goes out on every platform; without it, only on MI. The static
// variant makes no such test.
void AdEmpty::ADShowNative(bool apply) {
  if (platform == platformName::MI || apply)
    AdvertisingSystem::ADShowNative();
  else
    Debug::Log("非小米平台，原生已禁用");
}
void AdEmpty::ADShowNative_Static() { AdvertisingSystem::ADShowNative(); }

void AdEmpty::ADShowNative_IntervalTime() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalTime_Static() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalNumber() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
void AdEmpty::ADShowNative_IntervalNumber_Static() { AdvertisingSystem::ADShowNative_IntervalNumber(); }

void AdEmpty::ADShowChaPing() {
  if (platform != platformName::OPPO) {
    AdvertisingSystem::ADShowChaPing();
  } else {
    // Calls the advertising layer directly, because this class's own ADShowNative would drop the
    // request on a platform other than MI.
    AdvertisingSystem::ADShowNative();
    Debug::Log("OPPO平台插屏自动转化为原生");
  }
}
void AdEmpty::ADShowChaPing_Static() { AdvertisingSystem::ADShowChaPing(); }

void AdEmpty::ADShowQuit() { AdvertisingSystem::ADShowQuit(); }
void AdEmpty::ADShowQuit_Static() { AdvertisingSystem::ADShowQuit(); }
void AdEmpty::ADShowMoreExciting() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMoreExciting_Static() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMobileType() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::ADShowMobileType_Static() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::YinSiZhengCe() { AdvertisingSystem::YinSiZhengCe(); }
void AdEmpty::YinSiZhengCe_Static() { AdvertisingSystem::YinSiZhengCe(); }

void AdEmpty::Btn_DisableShowBanner() {
  Debug::Log("DisableShowBanner");
  AdvertisingSystem::CallActivity("DisableShowBanner");
}
void AdEmpty::Btn_EnableShowBanner() {
  Debug::Log("EnableShowBanner");
  AdvertisingSystem::CallActivity("EnableShowBanner");
}
void AdEmpty::Btn_CloseNativeAd() {
  Debug::Log("CloseNativeAd");
  AdvertisingSystem::CallActivity("DestroyNativeAd");
}

// ---- answers from Android ----

void AdEmpty::ChangePlatform(const std::string& index) {
  // Any other text, even an empty one, selects OPPO and with it the switch to native ads in
  // ADShowChaPing.
  if (index == "1")
    platform = platformName::MI;
  else if (index == "2")
    platform = platformName::VIVO;
  else
    platform = platformName::OPPO;
}

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
  std::function<void()> action;
  AdEmpty* bridge = Instance.get();
  // Only the exact text "Reward" pays out. After any other answer the pending action stays in
  // onReward, and just the time scale is restored.
  if (rewardIndex.find("fail") == std::string::npos && rewardIndex == "Reward" && bridge &&
      bridge->onReward) {
    // Taken out before it runs, so an action that asks for another video
    // keeps the new pending action.
    action = std::exchange(bridge->onReward, nullptr);
  }
  try {
    if (action) action();
  } catch (...) {
    Time::SetTimeScale(1);  // a failing reward must not leave the game frozen
    throw;
  }
  // Runs for every answer, paid or not, since the Yes buttons froze the game. It comes after the
  // action, so a time scale set by the action is overwritten.
  Time::SetTimeScale(1);
}

// ---- dialogs ----

GameObject* AdEmpty::FindDialog(Ref<GameObject>& cache, const char* path, void (AdEmpty::*no)(),
                                void (AdEmpty::*yes)()) {
  // Returning the cached dialog here also keeps the buttons from being wired again; a second
  // handler would make one click act twice. A failed search leaves the cache null, so the next
  // call looks again.
  if (GameObject* cached = cache.get()) return cached;
  AdEmpty* bridge = Instance.get();
  if (!bridge) return nullptr;
  GameObject* dialog = bridge->gameObject().FindChild(path);
  cache = dialog;
  if (!dialog) return nullptr;
  auto wire = [dialog](const char* name, void (AdEmpty::*op)()) {
    GameObject* b = dialog->FindChild(name);
    Button* button = b ? b->GetComponent<Button>() : nullptr;
    if (!button) return;
    // The handler holds only the method to call and finds the bridge at the time of the click, so
    // it does not depend on the one that wired it.
    button->AddClickHandler([op] {
      if (AdEmpty* live = Instance.get()) (live->*op)();
    });
  };
  wire("Button_No", no);
  wire("Button_Yes", yes);
  return dialog;
}

GameObject* AdEmpty::LoopDialog() {
  AdEmpty* bridge = Instance.get();
  if (!bridge) return nullptr;
  return FindDialog(bridge->loopDialog, "CustomCanvas/Panel/LoopDialog", &AdEmpty::Btn_NoLoop,
                    &AdEmpty::Btn_YesLoop);
}

GameObject* AdEmpty::RewardDialog() {
  AdEmpty* bridge = Instance.get();
  if (!bridge) return nullptr;
  return FindDialog(bridge->rewardDialog, "CustomCanvas/Panel/RewardDialog", &AdEmpty::Btn_No,
                    &AdEmpty::Btn_Yes);
}

Text* AdEmpty::DialogText() {
  GameObject* dialog = RewardDialog();
  GameObject* label = dialog ? dialog->FindChild("Text_Dialog") : nullptr;
  return label ? label->GetComponent<Text>() : nullptr;
}

GameObject* AdEmpty::m_Canvas() {
  AdEmpty* bridge = Instance.get();
  if (!bridge) return nullptr;
  if (GameObject* cached = bridge->canvas.get()) return cached;
  GameObject* found = bridge->gameObject().FindChild("CustomCanvas");
  // The bridge's own child is preferred; the tag search is the fallback for a canvas that lives
  // elsewhere.
  if (!found) found = Objects::FindWithTag("CustomCanvas");
  bridge->canvas = found;
  return found;
}

namespace {
void SetShown(GameObject* dialog, bool shown) {
  if (dialog) dialog->SetActive(shown);
}
}  // namespace

void AdEmpty::ShowLoopDialog() {
  if (Scenes::activeBuildIndex() == 0) return;
  AdEmpty* bridge = Instance.get();
  if (!bridge) return;
  // Passing true gets the native ad past the MI-only test.
  bridge->ADShowNative(true);
  SetShown(LoopDialog(), true);
}

// Expects the caller to have stopped time. Where no answer will come, with no bridge or a request
// that returns false, it must start time again itself; otherwise the game stays frozen until
// ReceiveRewardFromAndroid runs.
void AdEmpty::RequestRewardFrozen() {
  AdEmpty* bridge = Instance.get();
  if (!bridge) {
    Time::SetTimeScale(1);
    return;
  }
  bridge->AdTag = true;
  if (!AdvertisingSystem::ADShowReward("Reward")) Time::SetTimeScale(1);
}

void AdEmpty::Btn_NoLoop() {
  SetShown(LoopDialog(), false);
  if (AdEmpty* bridge = Instance.get()) bridge->ADShowChaPing();
}

void AdEmpty::Btn_YesLoop() {
  Time::SetTimeScale(0);
  SetShown(LoopDialog(), false);
  // The empty action replaces whatever was still pending, so this video cannot pay out an earlier
  // offer.
  if (AdEmpty* bridge = Instance.get()) bridge->onReward = [] {};
  RequestRewardFrozen();
}

void AdEmpty::Btn_No() {
  SetShown(RewardDialog(), false);
  if (AdEmpty* bridge = Instance.get()) bridge->ADShowChaPing();
}

// Leaves onReward alone, unlike Btn_YesLoop: ShowRewardPanel has already stored the action this
// video is to pay.
void AdEmpty::Btn_Yes() {
  Time::SetTimeScale(0);
  SetShown(RewardDialog(), false);
  RequestRewardFrozen();
}

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
  AdEmpty* bridge = Instance.get();
  if (!bridge) return;
  if (dialog.empty()) {
    // An empty text means no question is asked and the video is requested at once. The action is
    // stored first, so it is in place however soon the answer comes. With a text, the request
    // waits for Btn_Yes.
    bridge->onReward = std::move(action);
    bridge->ADShowReward("Reward");
    return;
  }
  if (Text* text = DialogText()) text->text = dialog;
  SetShown(RewardDialog(), true);
  bridge->onReward = std::move(action);
}

void AdEmpty::ShowRewardPanel(const std::string& dialog) {
  AdEmpty* bridge = Instance.get();
  if (!bridge) return;
  // The text is captured by value because the action can run long after this call has returned.
  bridge->onReward = [dialog] {
    // The offers grant nothing yet; the trace shows which one paid out.
    const char* offer = MatchOffer(dialog);
    TraceEvent("reward", {{"dialog", dialog}, {"offer", offer ? offer : ""}});
  };
  if (Text* text = DialogText()) text->text = dialog;
  SetShown(RewardDialog(), true);
  bridge->ADShowReward("Reward");
}

}  // namespace flume
