#pragma once
// Scene data of the advert bridge and of the ad test screen.
//
// BuildAdEmptyObject() creates, in the scene being built (call it from a
// scene builder; "Boot" does), the root "AdEmpty" that the Android side sends
// its answers to. It carries AdEmpty (which marks it to survive scene loads;
// a second one, from a later build, destroys itself) and MyLibCaller, and
// under it the bridge's dialogs on a canvas drawn above every scene's UI:
//   AdEmpty/CustomCanvas                      canvas, tag "CustomCanvas"
//   AdEmpty/CustomCanvas/Panel                full-screen holder
//   AdEmpty/CustomCanvas/Panel/LoopDialog     inactive; Button_No, Button_Yes
//   AdEmpty/CustomCanvas/Panel/RewardDialog   inactive; Button_No, Button_Yes, Text_Dialog
// Returns the "AdEmpty" root.
//
// RegisterAdViewScene() registers "AdViewScene" (build index 7): the banner
// and interstitial wrappers and the video ad shells on "AdNetworks" with
// their buttons under "Canvas/Network", the ad test panel (TestScript) with
// its buttons under "Canvas/Facade", a status label, and "Canvas/Back" to the
// main menu.

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace flume {

inline constexpr const char* kAdBridgeObjectName = "AdEmpty";
inline constexpr int kAdViewSceneIndex = 7;

GameObject* BuildAdEmptyObject();
void RegisterAdViewScene();

// A round "more games" button under `parent` (a UI element) at `center`,
// named "OppoMoreGames", that opens the store's own more-games page through
// the bridge. It carries plat, so it shows only on the OPPO store.
GameObject* BuildOppoMoreGamesButton(GameObject* parent, Vec2 center);

}  // namespace flume
