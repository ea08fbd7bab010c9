/*
 * Moves each option between the settings store and the live audio groups or application state, and
 * words the choices. The setters store a value and then apply it, volumes being clamped first and
 * an unusable pacing or scale dropped. The getters read the live state, not the store, so they
 * report what is in effect. ApplyStored carries the store into the live state through ReadStored,
 * which leaves the state alone for an absent or unusable value.
 */
#include "core/OptionSettings.h"

#include <algorithm>
#include <cmath>

#include "core/StoredSettings.h"

namespace flume::options {

namespace {

constexpr int kFullVolume = 100;

// A stored value, or nothing (with a message) when it is absent or not `usable`.
template <class Usable>
bool ReadStored(const char* key, Usable usable, const char* what, int* out) {
  // A key that was never stored is passed over in silence; only a stored but unusable value is
  // reported. In both cases *out keeps its old value.
  if (!Settings::HasKey(key)) return false;
  const int v = Settings::GetInt(key, 0);
  if (!usable(v)) {
    Diagnostic(std::string("the stored ") + what + " (\"" + key + "\": " + std::to_string(v) +
               ") is not one the game can use; ignored");
    return false;
  }
  *out = v;
  return true;
}

bool ReadStored(const char* key, int lo, int hi, const char* what, int* out) {
  return ReadStored(key, [lo, hi](int v) { return v >= lo && v <= hi; }, what, out);
}

// Any cap from 1 to 1000 passes, not just the listed 30 and 60, so a stored 144 is kept.
bool ValidPacing(int v) { return v == kPacingVSync || v == kPacingUncapped || (v > 0 && v <= kMaxFrameCap); }
constexpr int kMinScalePercent = 50;
// Auto, 0, needs its own test because it lies below the 50 percent floor: 49 is refused, 50
// passes.
bool ValidScale(int v) { return v == 0 || (v >= kMinScalePercent && v <= 100); }

// The cast makes this a float division: 35 gives 0.35, where whole numbers would give 0.
float Fraction(int percent) { return static_cast<float>(std::clamp(percent, 0, kFullVolume)) / kFullVolume; }

}  // namespace

const std::vector<Choice>& FramePacingChoices() {
  static const std::vector<Choice> c{{kPacingVSync, FramePacingLabel(kPacingVSync)},
                                     {30, FramePacingLabel(30)},
                                     {60, FramePacingLabel(60)},
                                     {kPacingUncapped, FramePacingLabel(kPacingUncapped)}};
  return c;
}

const std::vector<Choice>& RenderScaleChoices() {
  static const std::vector<Choice> c{{0, RenderScaleLabel(0)},
                                     {50, RenderScaleLabel(50)},
                                     {75, RenderScaleLabel(75)},
                                     {100, RenderScaleLabel(100)}};
  return c;
}

// The remainder wraps the last choice to the first: of four, index 3 leads to (3 + 1) % 4 = 0. An
// empty list returns `current`, since front() needs an element.
int NextChoice(const std::vector<Choice>& choices, int current) {
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].value == current) return choices[(i + 1) % choices.size()].value;
  return choices.empty() ? current : choices.front().value;
}

std::string FramePacingLabel(int pacing) {
  // VSYNC must be tested first: its value, 0, would also pass the `pacing <= 0` test below and
  // read as NO CAP.
  if (pacing == kPacingVSync) return "VSYNC";
  if (pacing == kPacingUncapped || pacing <= 0) return "NO CAP";
  return std::to_string(pacing) + " FPS";
}

std::string RenderScaleLabel(int percent) { return percent <= 0 ? "AUTO" : std::to_string(percent) + "%"; }

// A fraction such as 0.35 has no exact float form, so the product may land just beside the whole
// percent; rounding recovers it where truncation could lose one.
int MusicVolume() { return static_cast<int>(std::lround(Audio::groupVolume(AudioGroup::Music) * kFullVolume)); }
int EffectsVolume() { return static_cast<int>(std::lround(Audio::groupVolume(AudioGroup::Effects) * kFullVolume)); }

void SetMusicVolume(int percent) {
  percent = std::clamp(percent, 0, kFullVolume);
  Settings::SetInt(keys::kMusicVolume, percent);
  Audio::SetGroupVolume(AudioGroup::Music, Fraction(percent));
}

void SetEffectsVolume(int percent) {
  percent = std::clamp(percent, 0, kFullVolume);
  Settings::SetInt(keys::kEffectsVolume, percent);
  Audio::SetGroupVolume(AudioGroup::Effects, Fraction(percent));
}

bool Fullscreen() { return Application::state().fullscreen; }

void SetFullscreen(bool on) {
  Settings::SetInt(keys::kFullscreen, on ? 1 : 0);
  Application::SetFullscreen(on);
}

int FramePacing() { return EffectiveFramePacing(Application::state()); }

void SetFramePacing(int pacing) {
  // Refusing before the write keeps the store and the application in step: neither sees an
  // unusable value.
  if (!ValidPacing(pacing)) return;
  Settings::SetInt(keys::kFramePacing, pacing);
  Application::SetFramePacing(pacing);
}

int RenderScalePercent() {
  const double s = Application::state().renderScale;
  return s <= 0 ? 0 : static_cast<int>(std::lround(s * 100));
}

void SetRenderScalePercent(int percent) {
  if (!ValidScale(percent)) return;
  Settings::SetInt(keys::kRenderScale, percent);
  // The divisor must stay a double: 75 / 100 in whole numbers is 0, which would select auto.
  Application::SetRenderScale(percent / 100.0);
}

void ApplyStored(bool display) {
  int v = 0;
  if (ReadStored(keys::kMusicVolume, 0, kFullVolume, "music volume", &v))
    Audio::SetGroupVolume(AudioGroup::Music, Fraction(v));
  if (ReadStored(keys::kEffectsVolume, 0, kFullVolume, "effects volume", &v))
    Audio::SetGroupVolume(AudioGroup::Effects, Fraction(v));
  // The volumes come before this return, so they are applied even without a display.
  if (!display) return;
  if (ReadStored(keys::kFullscreen, 0, 1, "fullscreen switch", &v)) Application::SetFullscreen(v == 1);
  if (ReadStored(keys::kFramePacing, ValidPacing, "frame pacing", &v)) Application::SetFramePacing(v);
  if (ReadStored(keys::kRenderScale, ValidScale, "render quality", &v)) Application::SetRenderScale(v / 100.0);
  // Unlike the chosen scale, a settled one cannot be 0, so the plain range is used instead of
  // ValidScale.
  if (ReadStored(keys::kRenderScaleSettled, kMinScalePercent, 100, "settled render quality", &v))
    Application::SetSettledRenderScale(v / 100.0);
  // The window's size, and its place only together with a size.
  int w = 0, h = 0;
  // Both sides are needed: if either is absent or out of range, no placement is passed on at all.
  if (!ReadStored(keys::kWindowWidth, kMinWindowSide, kMaxWindowSide, "window width", &w) ||
      !ReadStored(keys::kWindowHeight, kMinWindowSide, kMaxWindowSide, "window height", &h))
    return;
  WindowPlacement p;
  p.width = w;
  p.height = h;
  int x = 0, y = 0;
  // The coordinates are read into locals so that one without the other never reaches the
  // placement; the size is still applied.
  if (ReadStored(keys::kWindowX, -kMaxWindowCoordinate, kMaxWindowCoordinate, "window position", &x) &&
      ReadStored(keys::kWindowY, -kMaxWindowCoordinate, kMaxWindowCoordinate, "window position", &y)) {
    p.x = x;
    p.y = y;
    p.positioned = true;
  }
  Application::SetWindowPlacement(p);
}

void StoreWindow(const ApplicationState& app) {
  Settings::SetInt(keys::kFullscreen, app.fullscreen ? 1 : 0);
  const WindowPlacement& p = app.window;
  // The same limits as in ApplyStored, so no size is written that the next start would refuse. The
  // size and place stored earlier then stay.
  if (p.width < kMinWindowSide || p.height < kMinWindowSide || p.width > kMaxWindowSide ||
      p.height > kMaxWindowSide)
    return;
  Settings::SetInt(keys::kWindowWidth, p.width);
  Settings::SetInt(keys::kWindowHeight, p.height);
  if (!p.positioned) return;
  // A far-off place is pulled to the limit instead of dropped, so ApplyStored accepts it: 70000 is
  // stored as 65536.
  Settings::SetInt(keys::kWindowX, std::clamp(p.x, -kMaxWindowCoordinate, kMaxWindowCoordinate));
  Settings::SetInt(keys::kWindowY, std::clamp(p.y, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

void StoreSettledRenderScale(const ApplicationState& app) {
  // The limits apply after rounding: 0.496 becomes 50 and is stored, 0.494 becomes 49 and is not.
  const int percent = static_cast<int>(std::lround(app.settledRenderScale * 100));
  if (percent >= kMinScalePercent && percent <= 100) Settings::SetInt(keys::kRenderScaleSettled, percent);
}

}  // namespace flume::options
