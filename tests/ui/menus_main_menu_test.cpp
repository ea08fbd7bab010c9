// The main menu: start-up (sound switch, music, facade, the follow-up of a
// run), the back key, the buttons and the sound toggle.

#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "ui/MainMenuScript.h"

using namespace flume;
using flume::testing::MenusTest;

namespace {

// Builds the menu scene by hand and keeps pointers to its objects. Each EnterMenu refills them, so
// a pointer copied before a second visit must not be used after it.
class MainMenu : public MenusTest {
 protected:
  MainMenuScript* menu = nullptr;
  GameObject* rateDialog = nullptr;
  GameObject* exitDialog = nullptr;
  Image* sfxImage = nullptr;

  // The rate dialog's state is chosen by the test because the back key depends on it. Without the
  // first frame the level clock stays at zero, for tests that count exact times with their own
  // frame lengths.
  void EnterMenu(bool rateDialogActive = false, bool firstFrame = true) {
    Enter("MainMenu", 1, [this, rateDialogActive] {
      GameObject* click = Objects::Create("ButtonSound");
      click->AddComponent<AudioSource>()->clip = "click";
      GameObject* sound = Objects::Create("Sound");
      sfxImage = sound->AddComponent<Image>();
      // Starts with the sound-on icon, so a launch with sound off has to change it visibly.
      sfxImage->sprite = "icon_sound_on";
      rateDialog = Objects::Create("RateDialog");
      rateDialog->SetActive(rateDialogActive);
      exitDialog = Objects::Create("ExitDialog");
      exitDialog->SetActive(false);
      menu = Objects::Create("Menu")->AddComponent<MainMenuScript>();
      // The fields are filled after AddComponent has returned, so start-up work that needs them
      // has to wait for the first frame.
      menu->sfxBtn = sfxImage;
      menu->sfxEnabled = "icon_sound_on";
      menu->sfxDisabled = "icon_sound_off";
      menu->rateDialog = rateDialog;
      menu->exitDialog = exitDialog;
      menu->buttonSound = click->GetComponent<AudioSource>();
    });
    if (firstFrame) Frames(1);
  }
  size_t Clicks() const { return SoundsOn("ButtonSound").size(); }
  // Found by tag, and null when no music object exists.
  GameObject* Music() const { return Objects::FindWithTag("Music"); }
};

TEST_F(MainMenu, FirstVisitCreatesTheMusicAndTheFacadeThatSurviveLoads) {
  EnterMenu();
  GameObject* music = Music();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->name(), "Music");
  EXPECT_TRUE(music->surviveLoads());
  EXPECT_TRUE(music->GetComponent<AudioSource>()->isPlaying());
  GameObject* ads = Objects::Find("AdsManager");
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->surviveLoads());
  EXPECT_EQ(menu->adsManager.get(), ads->GetComponent<AdsManager>());
  // The from-gameplay flag and the ad count, joined by four spaces; arriving from a run with a
  // count of 4 gives "True    4".
  EXPECT_EQ(Logs(), (std::vector<std::string>{"False    0"}));
  EXPECT_EQ(Writes("FirstTime"), (std::vector<int>{1}));

  RunFor(0.2);
  // The order is part of the check: first the event, then the banner, then the interstitial.
  EXPECT_EQ(AdsOps(), (std::vector<std::string>{"LogEvent:MainMenu", "RequestBanner",
                                                "RequestAdmobInterstitial"}));
  EXPECT_FALSE(Audio::paused());
}

TEST_F(MainMenu, ASecondVisitReusesBothAndLoadsNoAdsAgain) {
  EnterMenu();
  // A Ref turns empty when its object is destroyed, so comparing it after the second visit proves
  // that the very same object lived through the load.
  Ref<GameObject> music(Music());
  Ref<GameObject> ads(Objects::Find("AdsManager"));
  RunFor(0.5);
  trace.events.clear();
  EnterMenu();
  RunFor(0.5);
  EXPECT_EQ(Music(), music.get());
  EXPECT_EQ(Objects::Find("AdsManager"), ads.get());
  EXPECT_EQ(Objects::FindAllWithTag("Music").size(), 1u);
  // The first visit's requests were cleared from the trace, so a repeated banner or interstitial
  // request would show up here.
  EXPECT_EQ(AdsOps(), (std::vector<std::string>{"LogEvent:MainMenu"}));
}

TEST_F(MainMenu, LaunchWithSoundOffShowsItPausesAudioAndMakesNoMusic) {
  // 1 is sound off. It has to be stored before the menu is entered, because start-up reads it.
  Settings::SetInt("Sfx", 1);
  EnterMenu();
  EXPECT_EQ(sfxImage->sprite, "icon_sound_off");
  EXPECT_TRUE(Audio::paused());
  EXPECT_EQ(Music(), nullptr);
  menu->PlayClicked(nullptr);
  menu->FBLikedClicked();
  menu->GarageClicked(nullptr);
  EXPECT_EQ(Clicks(), 0u) << "every click is silent";
  // The toggle flips the setting before it decides on the click, so switching on is heard and
  // switching off is silent.
  menu->SfxClicked();  // the sound-on click of the toggle plays
  EXPECT_EQ(Clicks(), 1u);
}

TEST_F(MainMenu, ArrivingFromARunRequestsAnInterstitialAndClosesTheRateDialogThreeSecondsLater) {
  // Start-up reads this flag and clears it, so it has to be set before the menu is entered.
  Constansts::isFromGamePlay = true;
  Constansts::adCount = 4;
  EnterMenu(/*rateDialogActive=*/true);
  EXPECT_EQ(Logs(), (std::vector<std::string>{"True    4"}));
  EXPECT_EQ(Count(AdsOps(), "ShowInterstitialAd"), 1u);
  EXPECT_FALSE(Constansts::isFromGamePlay);
  // Brackets the three seconds: still open at 2.9 s after the first frame, closed at 3.1 s.
  RunFor(2.9);
  EXPECT_TRUE(rateDialog->activeSelf());
  RunFor(0.2);
  EXPECT_FALSE(rateDialog->activeSelf());
  // Still one: closing the rate dialog does not ask for another advert.
  EXPECT_EQ(Count(AdsOps(), "ShowInterstitialAd"), 1u);

  // The flag was cleared: the next visit does neither.
  trace.events.clear();
  EnterMenu(true);
  RunFor(3.5);
  EXPECT_TRUE(rateDialog->activeSelf());
  EXPECT_EQ(Count(AdsOps(), "ShowInterstitialAd"), 0u);
}

TEST_F(MainMenu, BackKeyOpensTheExitDialogOnlyAfterThreePointFiveSeconds) {
  EnterMenu(false, /*firstFrame=*/false);
  // Frames of 0.5 s sum exactly: the key goes down at 0.5 s, 1 s, ... 3.5 s
  // after the load, and at 3.5 s exactly it still does nothing.
  for (int i = 1; i <= 7; ++i) {
    // The key is pressed anew for each of the seven frames, and 7 x 0.5 gives exactly 3.5 without
    // rounding. The limit must therefore be exceeded, not just reached.
    engine.SetInput(InputFrame{.keysDown = {"escape"}});
    engine.Frame(0.5f);
  }
  EXPECT_EQ(Time::timeSinceLevelLoad(), 3.5);
  EXPECT_FALSE(exitDialog->activeSelf());
  EXPECT_EQ(Count(AdsOps(), "ShowChartboost"), 0u);

  // This press falls past 3.5 s and is the first one to count.
  PressKey("escape");
  EXPECT_TRUE(exitDialog->activeSelf());
  EXPECT_EQ(Count(AdsOps(), "ShowChartboost"), 1u);
  PressKey("escape");  // again while open: both steps again, the dialog stays
  EXPECT_TRUE(exitDialog->activeSelf());
  EXPECT_EQ(Count(AdsOps(), "ShowChartboost"), 2u);
}

TEST_F(MainMenu, BackKeyDoesNothingWhileTheRateDialogIsActive) {
  EnterMenu(true);
  // Four seconds rule out the time limit, so the active rate dialog is the one thing left that
  // blocks the key. It stays open because this visit does not come from a run.
  RunFor(4);
  PressKey("escape");
  EXPECT_FALSE(exitDialog->activeSelf());
  EXPECT_EQ(Count(AdsOps(), "ShowChartboost"), 0u);
}

TEST_F(MainMenu, ButtonsPlayTheClickAndLogTheirEvents) {
  EnterMenu();
  trace.events.clear();
  menu->FBLikedClicked();
  menu->RateUsClicked(nullptr);
  menu->MoreAppsClicked();
  // Neither logs nor clicks, which is why four calls give three events and three clicks.
  menu->LeaderboardClicked();
  EXPECT_EQ(AdsOps(), (std::vector<std::string>{"LogEvent:FBLikeClicked", "LogEvent:RateUsMMClicked",
                                                "LogEvent:MoreApps Clicked"}));
  EXPECT_EQ(Clicks(), 3u);
}

TEST_F(MainMenu, PlayGoesThroughTheLoadingScreenToTheSelection) {
  EnterMenu();
  trace.events.clear();
  menu->PlayClicked(nullptr);
  // The target is stored during the click, while the loading screen itself becomes active a frame
  // later.
  EXPECT_EQ(Constansts::SceneToLoad, "SelectionScene");
  EXPECT_EQ(AdsOps(), (std::vector<std::string>{"LogEvent:PlayClicked"}));
  EXPECT_EQ(Clicks(), 1u);
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "LoadingScene");
  EXPECT_NE(Music(), nullptr) << "the music plays on into the loading screen";
}

TEST_F(MainMenu, GarageChangesSceneOnALaterFrameWithoutTheLoadingScreen) {
  EnterMenu();
  engine.onFrameStart = [this] {
    // The hook runs at every frame start; the frame number limits it to a single click.
    if (Time::frameCount() == 3) menu->GarageClicked(nullptr);
  };
  Frames(2);  // the click runs inside the next frame
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
  // The click just records which button was pressed. The scene changes in a later frame, so
  // MainMenu is still active here.
  EXPECT_EQ(menu->buttonNumClicked, 2);
  EXPECT_TRUE(menu->isButtonAlreadyClicked);
  EXPECT_EQ(Count(AdsOps(), "LogEvent:GarageClicked"), 1u);
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "Garage");
  // No LoadingScene between the two: the garage is loaded directly, unlike the selection behind
  // Play.
  EXPECT_EQ(SceneLoads(), (std::vector<std::string>{"MainMenu", "Garage"}));
}

TEST_F(MainMenu, SoundToggleStopsAndReplaysTheSameMusicAndCreatesItWhenMissing) {
  EnterMenu();
  Ref<GameObject> music(Music());
  trace.events.clear();

  menu->SfxClicked();  // off: no click, the music stops but stays
  EXPECT_EQ(Settings::GetInt("Sfx"), 1);
  EXPECT_TRUE(Audio::paused());
  EXPECT_EQ(sfxImage->sprite, "icon_sound_off");
  EXPECT_TRUE(music);
  // Switching off stops the source but keeps the object, so that switching on can replay it.
  EXPECT_EQ(SoundsOn("Music"), (std::vector<std::string>{"stop:menu_music"}));
  EXPECT_EQ(Clicks(), 0u);

  menu->SfxClicked();  // on: click, the same object plays again
  EXPECT_EQ(Settings::GetInt("Sfx"), 0);
  EXPECT_FALSE(Audio::paused());
  EXPECT_EQ(sfxImage->sprite, "icon_sound_on");
  EXPECT_EQ(Music(), music.get());
  // The trace was not cleared between the toggles, so the list holds the stop and the play in
  // order.
  EXPECT_EQ(SoundsOn("Music"), (std::vector<std::string>{"stop:menu_music", "play:menu_music"}));
  EXPECT_EQ(Clicks(), 1u);

  // Missing music: switching on creates it, playing.
  menu->SfxClicked();
  // The third toggle left sound off, so the fourth switches it on with no music object to replay.
  // A frame passes before the lookup so that the destruction has taken effect.
  Objects::Destroy(music.get());
  Frames(1);
  ASSERT_EQ(Music(), nullptr);
  menu->SfxClicked();
  GameObject* made = Music();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "Music");
  EXPECT_TRUE(made->surviveLoads());
  EXPECT_TRUE(made->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
