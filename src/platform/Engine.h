#pragma once
// The engine: owns the scene objects and every subsystem and runs the frame.
//
// One frame, in order: sample input; "before first frame" for newly active
// scripts; physics step and trigger callbacks; "before first frame" again for
// what those callbacks made active; every-frame callbacks; resume
// timed sequences whose wait has ended; advance tweens, path movers and
// animators; apply deferred destroys; carry out a requested scene load;
// render; flush the settings store; a slice of housekeeping (a few removed
// volumes' records made ready, and the next clone of a kept tree, or freeing
// destroyed clones).

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Animator.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/BestRuns.h"
#include "platform/Audio.h"
#include "platform/FocusNavigation.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PathMover.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Scenes.h"
#include "platform/ScreenCapture.h"
#include "platform/Script.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace flume {

class TweenEngine;

struct EngineConfig {
  uint64_t seed = 0;
  std::string settingsPath;  // empty: settings live in memory only
  std::vector<std::string> settingKeys;  // the keys the game uses, kept from any file
  std::string bestRunsPath;  // empty: the best runs live in memory only
  AudioBackend* audio = nullptr;
  CaptureBackend* capture = nullptr;
  TraceSink* trace = nullptr;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that the script-facing functions (Time::, Objects::...) use.
  static Engine& Current();
  static Engine* CurrentOrNull();

  // Input for the next frame.
  void SetInput(InputFrame input);
  // Drops a key from this frame's input (Input::UseKey).
  void UseKey(std::string_view key);
  // Runs one frame of `unscaledDt` seconds.
  void Frame(float unscaledDt);
  // Carries out a pending scene load now (the first scene before frame 1).
  void ApplySceneLoad();
  std::function<void()> onRender;  // the front end draws here
  // Called at the start of every frame, once the clocks have advanced and before
  // input reaches the UI: a front end or a script player feeds the frame's input here.
  std::function<void()> onFrameStart;

  TimeState& time() { return time_; }
  const InputFrame& input() const { return input_; }
  SettingsStore& settings() { return *settings_; }
  BestRunsStore& bestRuns() { return *bestRuns_; }
  RandomGenerator& random() { return random_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenEngine& tweens() { return *tweens_; }
  ApplicationState& application() { return app_; }
  RenderEnvironment& environment() { return env_; }
  AssetRegistry& assets() { return assets_; }
  AudioBackend* audioBackend() const { return config_.audio; }
  CaptureBackend* captureBackend() const { return config_.capture; }
  void SetCaptureBackend(CaptureBackend* c) { config_.capture = c; }
  TraceSink* trace() const { return config_.trace; }
  void SetTrace(TraceSink* t) { config_.trace = t; }

  // Scene objects.
  GameObject* CreateObject(std::string name, GameObject* parent);
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t liveObjectCount() const { return objects_.size() - spareObjects_ - graveyardObjects_; }
  // Grows whenever an object is created, asked to go or destroyed, moves in
  // the hierarchy or among its siblings, is shown or hidden, or is renamed or
  // retagged: whoever keeps what it found in the scene knows when to look
  // again. Placements are not counted.
  uint64_t structureVersion() const { return structureVersion_; }
  void NoteStructureChange() { ++structureVersion_; }
  // An object's list of children changed (an object created, moved, put in
  // another place among its siblings, or unlinked): a walk of a tree made
  // before no longer holds.
  void NoteLinksChange() { ++linksVersion_; }
  void RequestDestroy(GameObject* obj, float delaySeconds);
  void RequestDestroy(Component* c);
  void MarkSurvive(GameObject* obj);
  GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation);
  // While a builder runs, new objects wait; they come alive together at the end.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void SendMessage(GameObject* obj, std::string_view name, const std::string* arg);

  // Scenes and templates.
  void RegisterScene(const std::string& name, int buildIndex, Scenes::Builder build);
  void RegisterTemplate(const std::string& path, Template t);
  // A build-once template's tree, built now if it is not yet, with a spare
  // clone of it ready for the next instance.
  void PrepareTemplate(const Template& t);
  Template LoadTemplate(std::string_view path) const;
  void RequestSceneLoad(std::string_view name);
  // A scene load is pending and obj will not survive it. The scene it belongs
  // to has been left: its tweens and timed sequences stop at once, as they do
  // when an object is deactivated, so that nothing still pending in the old
  // scene (a dialog's slide completion, say) acts after the player left it.
  bool LeftWithScene(GameObject& obj) const {
    return !pendingScene_.empty() && !obj.root()->surviveLoads();
  }
  const std::string& activeSceneName() const { return sceneName_; }
  int activeSceneBuildIndex() const { return sceneIndex_; }
  std::vector<std::string> sceneNames() const;
  bool HasScene(std::string_view name) const { return scenes_.count(std::string(name)) > 0; }
  std::string SceneNameByIndex(int index) const;

  // Engine-side registries used by components.
  void RegisterPathMover(PathMover* m);
  void UnregisterPathMover(PathMover* m);
  void RegisterAnimator(Animator* a);
  void UnregisterAnimator(Animator* a);

  // A callback threw: report it on stderr (and in the trace) and carry on.
  void ReportException(const Component& c, const char* callback, std::exception_ptr e);
  // Runs fn, reporting an exception as coming from c's callback.
  template <class F>
  void Guard(const Component& c, const char* callback, F&& fn) {
    ++callbackDepth_;  // destroys wait until the outermost call returns
    try {
      fn();
    } catch (...) {
      ReportException(c, callback, std::current_exception());
    }
    --callbackDepth_;
  }
  // Carries out destroys asked for outside a frame once the outermost call
  // into the engine (SetActive, AddComponent, a message, a click) is done, so
  // nothing is freed while a callback or the engine still uses it.
  void SettleOutsideFrame() {
    if (callbackDepth_ == 0 && !inFrame_ && buildDepth_ == 0) ApplyDestroys();
  }

  // Sequence scheduling (Script::StartSequence).
  void StartSequence(Script& owner, std::shared_ptr<SequenceState> s);

  // Lifecycle plumbing used by GameObject.
  void OnActiveChanged(GameObject& obj, bool nowActive);
  void OnComponentAttached(GameObject& obj, Component& c);

  uint64_t frame() const { return time_.frameCount; }
  // Inside Frame(), before its scene-load step.
  bool inFrame() const { return inFrame_; }

  // Audio clock (unscaled, stands still during the global pause).
  double& audioClock() { return audioClock_; }
  bool audioPaused() const { return audioPaused_; }
  void SetAudioPaused(bool p) { audioPaused_ = p; }
  // The volume every source of a group is played at, times its own, in [0, 1].
  float audioGroupVolume(AudioGroup g) const { return groupVolumes_[static_cast<size_t>(g)]; }
  void SetAudioGroupVolume(AudioGroup g, float v) { groupVolumes_[static_cast<size_t>(g)] = v; }
  // The button the pointer went down on, for press/release/click routing.
  Ref<Button>& pressedButton() { return pressedButton_; }
  // The keyboard and gamepad focus on the UI (off until a front end with keys
  // switches it on).
  FocusNavigator& focus() { return focus_; }

 private:
  friend class GameObject;
  void Birth(GameObject* root);
  // A clone taken into the scene, waiting for its birth; while the structure
  // version is the one it was taken at, its tree is as it was cloned and the
  // birth goes by the lists made with it.
  struct CloneRecord;
  struct TakenClone {
    GameObject* root = nullptr;
    uint64_t version = 0;
    CloneRecord* record = nullptr;  // its members: the tree, parents before children
    std::vector<Component*> hooked;
  };
  std::vector<TakenClone> taken_;
  bool BirthAsCloned(GameObject* root);
  // A born clone's lists, kept for the next clones to fill.
  void RecycleLists(TakenClone& t);
  std::vector<std::vector<GameObject*>> freeOrders_;
  std::vector<std::vector<Component*>> freeHooked_;
  void Activate(GameObject& obj);    // Awake/OnEnable for the subtree's active scripts
  void Deactivate(GameObject& obj);  // OnDisable for the subtree
  void CallAwakeEnable(Component& c);
  void CallDisable(Component& c);
  void DestroyNow(GameObject* obj);
  // DestroyNow's passes over the tree walked anew, then its unlinking.
  void DestroyWalked(GameObject* obj);
  // One object's part of a destroy's pass of callbacks; true when it did
  // anything.
  bool PassDying(GameObject* o);
  // One object's part of the unlinking: its life and its components' end,
  // and it is freed or waits in the graveyard.
  void EndDestroyed(GameObject* o);
  // obj's tree, parents before children, into out (kept between calls: no
  // allocation). A cloned tree met on the way whose marks are held is given
  // them one by one first: whoever walks a tree reads them from its objects.
  void Walk(GameObject* obj, std::vector<GameObject*>& out, std::vector<GameObject*>& stack);
  std::vector<GameObject*> walkOrder_, walkStack_;  // scratch of Birth and DestroyNow
  // The walk of the tree last asked to go, kept for its destroy at the end of
  // the frame while no list of children has changed since: a dropped tree is
  // walked once, not twice.
  std::vector<GameObject*> requestedTree_;
  const GameObject* requestedRoot_ = nullptr;
  uint64_t requestedLinks_ = 0;
  uint64_t linksVersion_ = 0;
  void ApplyDestroys();
  void RunStarts();
  void RunUpdates();
  void ResumeSequences();
  void Resume(const std::shared_ptr<SequenceState>& s);
  void AdvanceMovers();
  void DestroyComponentNow(Component* c);

  // A clone of a kept tree, from its first object made until the last of its
  // objects is freed: its objects (members) in the order of a walk of the
  // clone as made, and what changed in the tree since, so that a destroy of
  // the whole tree, when it is asked for and when it comes, need not touch
  // each object. While the tree holds exactly the members still alive, with
  // other objects only hanging from them (extras: a power-up laid in a lane,
  // a splash), a request marks the record instead of every object, the
  // destroy's pass of callbacks visits only the members that ever had
  // lifecycle work (awake: Awake ran, or a timed sequence started) and the
  // extras, each at the place a walk would reach it, and the tree's life
  // tokens end together (a member that gained a component is visited and
  // ended as any object). Anything else (a member moved, children reordered,
  // the tree changed by its own callbacks) writes the marks held into the objects,
  // as an object-by-object destroy would have left them, and the tree goes
  // the object-by-object way.
  struct CloneRecord : CloneTreeMarks {
    GameObject* root = nullptr;  // once taken
    std::vector<GameObject*> members;
    // Per member, the index just past its subtree among the members.
    std::shared_ptr<const std::vector<uint32_t>> subtreeEnds;
    std::unique_ptr<Object::TokenBlock> tokens;  // the members' and their cloned components' tokens
    std::vector<uint64_t> awake, dead;  // bits by member index; dead: destroyed on its own
    uint32_t deadCount = 0;
    // Objects hanging directly from a member without being one, in the order
    // they came (the order of their parents' lists of children).
    std::vector<Ref<GameObject>> extras;
    std::vector<uint32_t> added;  // members that gained a component in their life
    bool valid = true;
    uint32_t refs = 0;  // members not yet freed, and one while the engine holds it
  };
  static CloneRecord& RecordOf(CloneTreeMarks* t) { return *static_cast<CloneRecord*>(t); }
  static bool Bit(const std::vector<uint64_t>& bits, uint32_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }
  static void SetBit(std::vector<uint64_t>& bits, uint32_t i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }
  CloneRecord* NewRecord(size_t members);
  void DropRecordRef(CloneRecord& r);
  void NoteMemberAwake(const GameObject& o) {
    if (o.tree_) SetBit(RecordOf(o.tree_).awake, o.treeIndex_);
  }
  // `child` now hangs from parent / no longer does (both may be any objects).
  void NoteChildAdded(GameObject* parent, GameObject* child);
  void NoteChildRemoved(GameObject* parent, GameObject* child);
  // o, cloned, gains its first component since it was made.
  void NoteComponentAdded(GameObject& o);
  // The tree of o's record changed in a way its record does not follow.
  void NoteTreeChanged(GameObject& o);
  // Writes the marks r holds into its objects, as an object-by-object
  // request or destroy would have set them by now.
  void WriteHeldMarks(CloneRecord& r);
  void RequestHeld(CloneRecord& r);
  bool DestroyHeld(CloneRecord& r);
  // The extras of r's tree at this moment, each with its subtree, in the
  // order a walk of the tree reaches them: runs of objs, each with the member
  // index a walk reaches it before.
  struct ExtraRun {
    uint32_t at, parent, seq, begin, end;
  };
  void CollectExtras(CloneRecord& r, std::vector<ExtraRun>& runs, std::vector<GameObject*>& objs);
  std::vector<std::unique_ptr<CloneRecord>> records_;
  std::vector<CloneRecord*> freeRecords_, heldRecords_;
  std::vector<ExtraRun> extraRunsScratch_;
  std::vector<GameObject*> extraObjsScratch_;

  // A clone made ahead of its instance, a slice of objects per frame, and
  // kept outside the scene like the tree it copies: never born, in no list of
  // the engine, invisible to Find, dumps and the renderer. Its objects are
  // owned by the engine's map from the start (so taking the clone touches
  // none of them) and counted as spare until then.
  using ObjectMap = std::unordered_map<GameObject*, std::unique_ptr<GameObject>>;
  struct Spare {
    std::vector<GameObject*> made;  // in prototype order, those made so far
    std::unique_ptr<Object::TokenBlock> tokens;  // the clone's objects' and components' life tokens
    CloneRecord* record = nullptr;
    // Once complete: its components with lifecycle work (hooks of their own,
    // or scripts) on objects shown in the tree, in the order a birth visits
    // them.
    std::vector<Component*> hooked;
    bool wanted = false;            // keep one ready (the template has been instantiated)
  };
  // A build-once template's tree, kept outside the scene: never born, in no
  // list of the engine, owned here. Objects in creation order of a clone
  // (depth first), each with the index of its parent.
  struct Prototype {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<size_t> parents;
    std::shared_ptr<const std::vector<uint32_t>> subtreeEnds;
    bool cloneable = false;  // else the template is built for every instance
    Spare spare;
  };
  Prototype& PrototypeOf(const Template& t);
  // Forgets the kept tree of template `name` and frees its spare.
  void DropPrototype(const std::string& name);
  // Makes up to `budget` more objects of p's spare; true once it is complete.
  bool GrowSpare(Prototype& p, size_t budget);
  // The instance's root: p's spare, completed if need be, taken into the scene.
  GameObject* TakeSpare(Prototype& p);
  // Per frame, after the frame's work: makes removed volumes' records ready,
  // grows the spares wanted and frees what destroys left, each a slice at a
  // time.
  void Housekeep();

  EngineConfig config_;
  TimeState time_;
  InputFrame input_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<BestRunsStore> bestRuns_;
  RandomGenerator random_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenEngine> tweens_;
  ApplicationState app_;
  RenderEnvironment env_;
  AssetRegistry assets_;

  // Every object the engine owns, by address: the live ones, the spares'
  // (spareObjects_ of them) and the destroyed clones' not yet freed (the
  // graveyard's). Live() tells a live one.
  ObjectMap objects_;
  size_t spareObjects_ = 0;
  bool Live(const GameObject* o) const {  // o may be any address: looked up before it is read
    return objects_.count(const_cast<GameObject*>(o)) > 0 && !o->ended_ &&
           !(o->tree_ && o->tree_->stage == CloneTreeMarks::kGone);
  }
  // Frames whose housekeeping slice waits, so that a frame that already
  // carries a patch's work gets no more: the frame that drops one, and the
  // frame that lays one with the next (its physics step builds the volumes).
  int housekeepingPause_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> pendingBirth_;
  std::vector<GameObject*> pendingScratch_;  // storage for the births EndBuild works through
  int buildDepth_ = 0;
  uint64_t structureVersion_ = 0;

  std::vector<Script*> updateList_;   // scripts that have started, in start order
  size_t updateHoles_ = 0;            // destroyed scripts' places in it, compacted now and then
  void LeaveUpdateList(Script& s);
  void LeaveStartList(Script& s);
  std::vector<Script*> startList_;    // active scripts waiting for Start
  std::vector<Script*> startBatch_;   // storage for the batch RunStarts works through
  std::vector<std::shared_ptr<SequenceState>> sequences_;
  std::vector<PathMover*> movers_;
  std::vector<Animator*> animators_;
  std::vector<GameObject*> destroyQueue_;
  // Destroyed objects, detached, switched off and out of every list, whose
  // handles already read as empty, left in objects_ and freed a slice per
  // frame: objects and components cloned from a kept tree, whose freeing does
  // nothing but give the memory back. Anything else is freed as it is
  // destroyed.
  // A grave is one object, or a whole cloned tree (its record's members not
  // destroyed on their own, freed from the last).
  struct Grave {
    GameObject* object = nullptr;
    CloneRecord* tree = nullptr;
    size_t next = 0;  // tree: members[next, size) still to free
  };
  std::vector<Grave> graveyard_;
  size_t graveyardFreed_ = 0;  // graveyard_[0, graveyardFreed_) are freed
  size_t graveyardObjects_ = 0;  // objects in it not yet freed
  std::vector<std::pair<Ref<GameObject>, Component*>> componentDestroyQueue_, componentBatch_;
  std::vector<GameObject*> destroyBatch_;  // storage for the batch ApplyDestroys works through
  struct TimedDestroy {
    Ref<GameObject> obj;
    double at;
  };
  std::vector<TimedDestroy> timedDestroys_;

  struct SceneEntry {
    int index;
    Scenes::Builder build;
  };
  std::map<std::string, SceneEntry, std::less<>> scenes_;
  std::map<std::string, Template, std::less<>> templates_;
  std::map<std::string, std::unique_ptr<Prototype>, std::less<>> prototypes_;  // by template name
  std::string sceneName_;
  int sceneIndex_ = -1;
  std::string pendingScene_;
  bool inFrame_ = false;
  int callbackDepth_ = 0;   // callbacks running right now
  bool draining_ = false;   // inside ApplyDestroys
  double audioClock_ = 0;
  bool audioPaused_ = false;
  std::array<float, kAudioGroupCount> groupVolumes_{1, 1};
  Ref<Button> pressedButton_;
  FocusNavigator focus_;
};

}  // namespace flume
