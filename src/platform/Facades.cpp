// The script-facing calls, each forwarding to the current engine.
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

// Looks up the current engine afresh on each call, as the facades below do, so they hold no engine
// pointer that could go stale. Tracing is the one call that tolerates a missing engine: it asks
// CurrentOrNull, and with no engine or no trace the event is dropped. Settings::SetInt and
// ScreenCapture::CaptureScreenshot report through it, and callers need no check of their own.
void TraceEvent(std::string_view event, nlohmann::json fields) {
  if (Engine* e = Engine::CurrentOrNull())
    if (auto* t = e->trace()) t->Emit(event, std::move(fields));
}

namespace Time {
float deltaTime() { return Engine::Current().time().deltaTime; }
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
double time() { return Engine::Current().time().time; }
double timeSinceLevelLoad() { return Engine::Current().time().timeSinceLevelLoad; }
double unscaledTime() { return Engine::Current().time().unscaledTime; }
float timeScale() { return Engine::Current().time().timeScale; }
// A negative scale is stored as 0, so -0.5 becomes 0 while 0.5 is kept.
void SetTimeScale(float scale) { Engine::Current().time().timeScale = scale < 0 ? 0 : scale; }
uint64_t frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time

namespace Random {
int Range(int minInclusive, int maxExclusive) {
  return Engine::Current().random().Range(minInclusive, maxExclusive);
}
// Argument types pick the overload: Range(0, 1) takes the int form, whose upper bound is excluded,
// while Range(0.0f, 1.0f) comes here. Mixing an int with a float is ambiguous and does not
// compile.
float Range(float minInclusive, float maxInclusive) {
  return Engine::Current().random().RangeFloat(minInclusive, maxInclusive);
}
}  // namespace Random

namespace Settings {
int32_t GetInt(std::string_view key, int32_t def) {
  return Engine::Current().settings().GetInt(key, def);
}
void SetInt(std::string_view key, int32_t value) {
  Engine::Current().settings().SetInt(key, value);
  // Emitted on every call, even when the value is the one already stored.
  TraceEvent("setting", {{"key", std::string(key)}, {"value", value}});
}
bool HasKey(std::string_view key) { return Engine::Current().settings().HasKey(key); }
}  // namespace Settings

namespace Assets {
AssetRegistry& Registry() { return Engine::Current().assets(); }
}  // namespace Assets

namespace RenderSettings {
RenderEnvironment& environment() { return Engine::Current().environment(); }
}  // namespace RenderSettings

namespace Input {
int touchCount() { return static_cast<int>(Engine::Current().input().touches.size()); }
Touch GetTouch(int index) {
  const auto& t = Engine::Current().input().touches;
  // Any index outside the list yields a default Touch: with two touches, 0 and 1 are real while -1
  // and 2 are not. The sign test comes first so that a negative index never reaches the subscript.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}
bool GetKeyDown(std::string_view key) {
  for (const auto& k : Engine::Current().input().keysDown)
    if (k == key) return true;
  return false;
}
Vec2 screenSize() { return Engine::Current().input().screenSize; }
void UseKey(std::string_view key) { Engine::Current().UseKey(key); }
}  // namespace Input

namespace Templates {
void Register(const std::string& path, Template t) {
  // An unnamed template takes its path as its name; this must happen before t is moved away below.
  if (t.name.empty()) t.name = path;
  Engine::Current().RegisterTemplate(path, std::move(t));
}
Template Load(std::string_view path) { return Engine::Current().LoadTemplate(path); }
void Prepare(const Template& t) {
  // Empty templates and those without buildOnce are passed over silently.
  if (t && t.buildOnce) Engine::Current().PrepareTemplate(t);
}
}  // namespace Templates

namespace Objects {
GameObject* Create(std::string name, GameObject* parent) {
  return Engine::Current().CreateObject(std::move(name), parent);
}
GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation) {
  return Engine::Current().Instantiate(t, position, rotation);
}

namespace {
// Depth-first, parent before children. An object that is inactive or about to be destroyed hides
// its whole subtree, even from a search for all matches.
template <class Pred>
void Walk(GameObject* o, Pred& pred, std::vector<GameObject*>& out, bool firstOnly) {
  if (!o->activeInHierarchy() || o->destroyRequested()) return;
  if (pred(*o)) {
    out.push_back(o);
    if (firstOnly) return;
  }
  for (GameObject* c : o->children()) {
    // Stops the siblings once an earlier child's subtree has matched. With children B and C and a
    // match under B, C is never visited, and FindWhere then skips the remaining roots.
    if (firstOnly && !out.empty()) return;
    Walk(c, pred, out, firstOnly);
  }
}
template <class Pred>
std::vector<GameObject*> FindWhere(Pred pred, bool firstOnly) {
  std::vector<GameObject*> out;
  for (GameObject* r : Engine::Current().roots()) {
    if (firstOnly && !out.empty()) break;
    Walk(r, pred, out, firstOnly);
  }
  return out;
}
}  // namespace

// The first match in walk order wins, so a deep object under an earlier root beats a later root of
// the same name. Null when nothing matches.
GameObject* Find(std::string_view name) {
  auto v = FindWhere([&](const GameObject& o) { return o.name() == name; }, true);
  return v.empty() ? nullptr : v.front();
}
GameObject* FindWithTag(std::string_view tag) {
  auto v = FindWhere([&](const GameObject& o) { return o.tag() == tag; }, true);
  return v.empty() ? nullptr : v.front();
}
std::vector<GameObject*> FindAllWithTag(std::string_view tag) {
  return FindWhere([&](const GameObject& o) { return o.tag() == tag; }, false);
}
void Destroy(GameObject* obj, float delaySeconds) {
  Engine::Current().RequestDestroy(obj, delaySeconds);
}
void Destroy(Component* c) { Engine::Current().RequestDestroy(c); }
void DontDestroyOnLoad(GameObject* obj) { Engine::Current().MarkSurvive(obj); }
void SendMessage(GameObject* obj, std::string_view name) {
  Engine::Current().SendMessage(obj, name, nullptr);
}
// Passes the address of the caller's string, where the overload above passes null; an empty
// argument therefore still differs from none.
void SendMessage(GameObject* obj, std::string_view name, const std::string& arg) {
  Engine::Current().SendMessage(obj, name, &arg);
}
}  // namespace Objects

namespace Scenes {
void Register(const std::string& name, int buildIndex, Builder build) {
  Engine::Current().RegisterScene(name, buildIndex, std::move(build));
}
bool Exists(std::string_view name) { return Engine::Current().HasScene(name); }
void Load(std::string_view name) { Engine::Current().RequestSceneLoad(name); }
void LoadByIndex(int buildIndex) {
  Engine& e = Engine::Current();
  std::string name = e.SceneNameByIndex(buildIndex);
  // An empty name means no scene has this index; the current scene stays and no load is requested.
  if (name.empty()) {
    Diagnostic("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  e.RequestSceneLoad(name);
}
std::string activeName() { return Engine::Current().activeSceneName(); }
int activeBuildIndex() { return Engine::Current().activeSceneBuildIndex(); }
std::vector<std::string> names() { return Engine::Current().sceneNames(); }
}  // namespace Scenes

namespace Application {
void SetTargetFrameRate(int fps) { Engine::Current().application().targetFrameRate = fps; }
void SetVSyncCount(int count) { Engine::Current().application().vSyncCount = count; }
void SetSleepTimeout(int seconds) { Engine::Current().application().sleepTimeout = seconds; }
// Only raises a flag, so control returns to the caller and the code after this call still runs.
void Quit() { Engine::Current().application().quitRequested = true; }
void SetFullscreen(bool on) { Engine::Current().application().fullscreen = on; }
void SetFramePacing(int pacing) { Engine::Current().application().framePacing = pacing; }
void SetRenderScale(double scale) { Engine::Current().application().renderScale = scale; }
void SetSettledRenderScale(double scale) { Engine::Current().application().settledRenderScale = scale; }
void SetWindowPlacement(const WindowPlacement& placement) { Engine::Current().application().window = placement; }
// A live view rather than a snapshot: later setter calls show through the same reference.
const ApplicationState& state() { return Engine::Current().application(); }
}  // namespace Application

namespace ScreenCapture {
void CaptureScreenshot(const std::string& file) {
  Engine& e = Engine::Current();
  // Traced before the backend is looked up, so the request is recorded even when no image can be
  // made.
  TraceEvent("capture", {{"file", file}});
  if (auto* c = e.captureBackend()) {
    c->Capture(file);
  } else {
    // Lasts for the whole process, so only the first failed capture is reported, with its file
    // name.
    static bool warned = false;
    if (!warned) Diagnostic("no frame to capture without a renderer (use --offscreen): " + file);
    warned = true;
  }
}
}  // namespace ScreenCapture

}  // namespace flume
