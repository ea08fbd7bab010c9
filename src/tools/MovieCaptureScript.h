#pragma once
// A developer script that captures the screen: a numbered screenshot each
// time "p" goes down ("Level<levelNum>-<count>.png", the number kept across
// runs and scenes in the stored "SSNUM"), and, once takeShots is set, an
// endless series of frames "Video<num>.png" about 24 times a second. It can
// also show a list of sprites on an image one after another, like a
// flip-book (Play), which nothing in the game starts.

#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume {

class MovieCaptureScript : public Script {
 public:
  static constexpr float kFrameInterval = 0.04166f;  // about 24 frames a second
  static constexpr int kLastPlaybackFrame = 226;     // playback runs 0..226, then 0 again

  float timer = 0;  // nothing reads or writes it
  int num = 0;      // next frame number, shared by frame capture and playback
  std::vector<Sprite> sprites;  // the frames that playback shows
  Ref<Image> spr;               // the image on which playback shows them
  bool takeShots = false;       // switches continuous frame capture on
  int levelNum = 0;             // written into screenshot names
  bool takingShots = false;     // frame capture has been started
  int count = 1;                // next screenshot number

  std::string TypeName() const override { return "MovieCaptureScript"; }
  void Start() override;
  void Update() override;

  // The frame-capture sequence: wait, capture "Video<num>.png", count, again.
  Sequence TakeShots();
  // The playback sequence: wait `delay`, show sprite `num` on `spr`, step.
  Sequence Play(float delay);
  // Does nothing.
  void GetSprites() {}

  static std::string ScreenshotName(int levelNum, int count);
  static std::string FrameName(int num);
};

}  // namespace flume
