#pragma once
// The advert bridge: the game's side of the Android plugin. One AdEmpty lives
// on a scene object that survives scene loads and is reached through
// AdEmpty::Instance. It holds the store platform the build runs on, adapts
// some requests to it, keeps the action to run when a rewarded video pays
// out, receives the two answers from Android ("ChangePlatform",
// "ReceiveRewardFromAndroid", named messages with one text), and carries the
// reward and loop dialogs on its own canvas:
//   CustomCanvas/Panel/LoopDialog    Button_No, Button_Yes
//   CustomCanvas/Panel/RewardDialog  Button_No, Button_Yes, Text_Dialog
//
// Before its first frame the bridge switches the debug log off for the rest
// of the process (the trace still records every line).

#include <array>
#include <functional>
#include <string>

#include "platform/Api.h"

namespace flume {

class AdEmpty : public Script {
 public:
  enum class platformName { VIVO = 0, MI = 1, OPPO = 2 };

  bool AdTag = false;  // raised by Init, ADShowReward and SetAdTagToTrue; nothing reads it
  // The one live bridge; empty until the first is created.
  static Ref<AdEmpty> Instance;
  // The store platform; VIVO until Android says otherwise.
  static platformName platform;
  float delayShowTime = 300;  // tuning values the scene data may change; unread
  float loopShowTime = 30;
  Ref<GameObject> loopDialog, rewardDialog, canvas;  // cached on first use
  std::function<void()> onReward;  // what a granted rewarded video runs; may be empty

  // Offer phrases that the one-text ShowRewardPanel recognises, in test order.
  static const std::array<const char*, 8> kOfferPhrases;
  // The first offer phrase that `dialog` contains, or null.
  static const char* MatchOffer(const std::string& dialog);

  std::string TypeName() const override { return "AdEmpty"; }
  const MessageTable& Messages() const override;
  void Awake() override;
  void Start() override;

  // Requests (instance forms adapt to the platform; _Static forms do not).
  void ADShowKaiPing();
  static void ADShowKaiPing_Static();
  void ADShowBanner();
  static void ADShowBanner_Static();
  void ADShowReward(const std::string& award);
  void ADShowNative(bool apply);
  static void ADShowNative_Static();
  void ADShowNative_IntervalTime();
  static void ADShowNative_IntervalTime_Static();
  void ADShowNative_IntervalNumber();
  static void ADShowNative_IntervalNumber_Static();
  void ADShowChaPing();
  static void ADShowChaPing_Static();
  void ADShowQuit();
  static void ADShowQuit_Static();
  void ADShowMoreExciting();
  static void ADShowMoreExciting_Static();
  void ADShowMobileType();
  static void ADShowMobileType_Static();
  void YinSiZhengCe();
  static void YinSiZhengCe_Static();

  void Btn_DisableShowBanner();
  void Btn_EnableShowBanner();
  void Btn_CloseNativeAd();

  void SetAdTagToTrue() { AdTag = true; }
  static platformName CurrentPlateform() { return platform; }
  void Init() { AdTag = true; }

  // Answers from Android.
  void ChangePlatform(const std::string& index);
  void ReceiveRewardFromAndroid(const std::string& rewardIndex);

  // The dialogs (always those of Instance, whichever bridge is asked).
  GameObject* LoopDialog();
  GameObject* RewardDialog();
  Text* DialogText();
  GameObject* m_Canvas();
  void Btn_NoLoop();
  void Btn_YesLoop();
  void Btn_No();
  void Btn_Yes();
  // With an empty `dialog`: asks for the video at once and runs `action` on
  // "Reward". Otherwise opens the reward dialog with that text and leaves the
  // answer to its buttons.
  void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
  // Opens the reward dialog with `dialog` and asks for the video at once.
  void ShowRewardPanel(const std::string& dialog);

 private:
  void ShowLoopDialog();
  void ShowLoopDialogMessage() { ShowLoopDialog(); }
  void ShowRewardPanelMessage(const std::string& dialog) { ShowRewardPanel(dialog); }
  // Asks for the rewarded video after a Yes button froze the game; when the
  // request cannot reach Android no answer will ever come, so the game is
  // unfrozen again instead of staying stuck.
  void RequestRewardFrozen();
  GameObject* FindDialog(Ref<GameObject>& cache, const char* path, void (AdEmpty::*no)(),
                         void (AdEmpty::*yes)());
};

}  // namespace flume
