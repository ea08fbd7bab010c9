#include "tools/MovieCaptureScript.h"

namespace flume {

namespace {
// The stored counter of numbered screenshots, kept across runs.
constexpr char kShotCounterKey[] = "SSNUM";
}  // namespace

std::string MovieCaptureScript::ScreenshotName(int level, int n) {
  return "Level" + std::to_string(level) + "-" + std::to_string(n) + ".png";
}

std::string MovieCaptureScript::FrameName(int n) { return "Video" + std::to_string(n) + ".png"; }

void MovieCaptureScript::Start() { count = Settings::GetInt(kShotCounterKey, 1); }

void MovieCaptureScript::Update() {
  if (takeShots && !takingShots) {
    takingShots = true;
    StartSequence(TakeShots());
  }
  if (Input::GetKeyDown("p")) {
    ScreenCapture::CaptureScreenshot(ScreenshotName(levelNum, count));
    ++count;
    Settings::SetInt(kShotCounterKey, count);
  }
}

Sequence MovieCaptureScript::TakeShots() {
  // Each round starts the next, for as long as the object lives.
  co_await Wait(kFrameInterval);
  ScreenCapture::CaptureScreenshot(FrameName(num));
  ++num;
  StartSequence(TakeShots());
}

Sequence MovieCaptureScript::Play(float delay) {
  co_await Wait(delay);
  // The scene data that uses playback provides the 227 frames and the image.
  if (Image* image = spr.get(); image && num >= 0 && num < static_cast<int>(sprites.size()))
    image->sprite = sprites[static_cast<size_t>(num)];
  if (num <= kLastPlaybackFrame - 1) {
    ++num;
  } else {
    num = 0;
  }
  StartSequence(Play(kFrameInterval));
}

}  // namespace flume
