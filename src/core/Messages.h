#pragma once
// The names of the messages the game's scripts send one another (SendMessage,
// a tween's completion), spelt once for the sender and the receiver's table.
// A misspelt name would reach no handler and pass in silence.

namespace flume::messages {

// Answered by CharacterInputScript, on the rider.
inline constexpr char kRunCharacter[] = "RunCharacter";
inline constexpr char kChangeCamera[] = "ChangeCamera";
inline constexpr char kPausePathMove[] = "PausePathMove";
inline constexpr char kResumePathMove[] = "ResumePathMove";
// Answered by CharacterCollisionScript, on the rider.
inline constexpr char kContinueFromCrash[] = "ContinueFromCrash";
// Answered by PauseScript.
inline constexpr char kPauseClicked[] = "PauseClicked";
inline constexpr char kResumeClicked[] = "ResumeClicked";
inline constexpr char kPauseEverything[] = "PauseEverything";  // the end of its slide-in
// Answered by the dialogs (pause, rate, watch video) at the end of their slide-out.
inline constexpr char kHideDialog[] = "HideDialog";
// Answered by BGAnimationScript at the end of a fade.
inline constexpr char kFade[] = "Fade";

}  // namespace flume::messages
