#include "platform/Engine.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/TweenEngine.h"

namespace flume {

namespace {
Engine* g_current = nullptr;
constexpr double kWaitEpsilon = 1e-6;  // absorbs the rounding of summed frame times
// Work spread over frames, one slice a frame: a clone being made ahead first,
// else freeing what destroys left. A slide patch (about 400 objects) is cloned
// in about fifty frames and freed in about twenty-five, well within the
// seconds between two patches, and most frames have nothing of it: a slice
// costs a few microseconds, under half a median frame.
constexpr size_t kSpareObjectsPerFrame = 8;
constexpr size_t kFreedObjectsPerFrame = 16;
// Records of removed volumes made ready for new ones: a patch's 30 or so
// within the frames its memory is freed in.
constexpr size_t kRenewedVolumesPerFrame = 4;
// Components attached on this thread so far: a destroy that saw none added by
// its callbacks need not look at its tree again.
thread_local uint64_t t_componentsAttached = 0;
}  // namespace

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      settings_(std::make_unique<SettingsStore>(config_.settingsPath, config_.settingKeys)),
      bestRuns_(std::make_unique<BestRunsStore>(config_.bestRunsPath)),
      random_(config_.seed),
      physics_(std::make_unique<PhysicsWorld>()),
      tweens_(std::make_unique<TweenEngine>()) {
  g_current = this;
}

Engine::~Engine() {
  g_current = this;
  while (!heldRecords_.empty()) WriteHeldMarks(*heldRecords_.back());
  // Tear down every object without callbacks into half-destroyed scripts.
  for (auto& s : sequences_)
    if (s->handle) {
      s->handle.destroy();
      s->handle = nullptr;
    }
  sequences_.clear();
  updateList_.clear();
  updateHoles_ = 0;
  startList_.clear();
  for (GameObject* r : std::vector<GameObject*>(roots_)) {
    std::vector<GameObject*> stack{r};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      o->destroyRequested_ = true;
      for (auto* c : o->children_) stack.push_back(c);
    }
  }
  for (GameObject* r : std::vector<GameObject*>(roots_)) DestroyNow(r);
  objects_.clear();
  spareObjects_ = 0;
  graveyard_.clear();
  graveyardFreed_ = 0;
  graveyardObjects_ = 0;
  prototypes_.clear();
  settings_->Flush();
  g_current = nullptr;
}

void Engine::SetInput(InputFrame input) { input_ = std::move(input); }

void Engine::UseKey(std::string_view key) { std::erase(input_.keysDown, key); }

// ---- objects ----

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  NoteStructureChange();
  NoteLinksChange();
  objects_.emplace(raw, std::move(obj));
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(raw);
  if (parent) NoteChildAdded(parent, raw);
  raw->activeInHierarchy_ = raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (buildDepth_ > 0 || (parent && !parent->born_)) {
    // Born with its builder; a subtree under an already live parent is born on its own.
    if (!parent || parent->born_) pendingBirth_.push_back(raw);
  } else {
    raw->born_ = true;
  }
  return raw;
}

namespace {
// Takes a scratch vector for the length of a call and gives it back after;
// a call made from a callback in between finds it taken and makes its own.
template <class T = GameObject*>
class Scratch {
 public:
  explicit Scratch(std::vector<T>& home) : home_(home), v(std::move(home)) {}
  ~Scratch() {
    v.clear();
    home_ = std::move(v);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  std::vector<T>& home_;

 public:
  std::vector<T> v;
};
}  // namespace

void Engine::EndBuild() {
  if (--buildDepth_ > 0) return;
  // A birth's callbacks may build more (a nested call makes its own list).
  Scratch<> pending(pendingScratch_);
  pending.v.swap(pendingBirth_);
  // A callback may destroy an object of a tree being born (its own, say):
  // only queue that while the births go on, so no object is freed under
  // them, then carry it out as a destroy outside a frame would be.
  const bool wasInFrame = inFrame_;
  inFrame_ = true;
  for (GameObject* r : pending.v)
    if (Live(r)) Birth(r);
  while (!taken_.empty()) {  // taken and then moved or destroyed before their birth
    RecycleLists(taken_.back());
    taken_.pop_back();
  }
  inFrame_ = wasInFrame;
  if (!inFrame_) ApplyDestroys();
}

void Engine::Walk(GameObject* obj, std::vector<GameObject*>& out, std::vector<GameObject*>& stack) {
  out.clear();
  stack.assign(1, obj);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->HeldTree()) WriteHeldMarks(RecordOf(o->tree_));
    out.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      __builtin_prefetch(*it);
      stack.push_back(*it);
    }
  }
}

void Engine::Birth(GameObject* root) {
  if (BirthAsCloned(root)) return;
  // Mark the whole tree live first, so callbacks see a complete tree.
  Scratch<> order(walkOrder_), stack(walkStack_);
  Walk(root, order.v, stack.v);
  for (GameObject* o : order.v) o->born_ = true;
  root->RefreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
  for (GameObject* o : order.v) {
    if (!Live(o) || !o->activeInHierarchy_ || o->Requested()) continue;
    Activate(*o);
  }
}

// The birth of a clone taken whole and untouched since: the same as Birth's
// walk, with no look at the components that have no lifecycle work (their
// hooks are the empty ones), nor at the objects' active flags, which are as
// consistent as those of the tree it copies.
bool Engine::BirthAsCloned(GameObject* root) {
  auto it = std::find_if(taken_.begin(), taken_.end(), [&](const TakenClone& c) { return c.root == root; });
  if (it == taken_.end()) return false;
  // Out of the list: a callback below may take another clone.
  TakenClone t = std::move(*it);
  taken_.erase(it);
  const bool untouched =
      t.version == structureVersion_ && !root->parent_ && root->activeInHierarchy_ == root->activeSelf_;
  if (untouched) {
    if (!root->born_)  // taken inside a builder
      for (GameObject* o : t.record->members) o->born_ = true;
    for (Component* c : t.hooked) {
      const GameObject& o = *c->owner_;
      if (!o.activeInHierarchy_ || o.Requested()) continue;
      CallAwakeEnable(*c);
    }
  }
  RecycleLists(t);
  return untouched;
}

void Engine::RecycleLists(TakenClone& t) {
  t.hooked.clear();
  freeHooked_.push_back(std::move(t.hooked));
}

void Engine::RegisterTemplate(const std::string& path, Template t) {
  DropPrototype(t.name);  // a new builder under that name: its tree is built anew
  templates_[path] = std::move(t);
}

void Engine::DropPrototype(const std::string& name) {
  auto it = prototypes_.find(name);
  if (it == prototypes_.end()) return;
  Spare& s = it->second->spare;
  spareObjects_ -= s.made.size();
  for (auto o = s.made.rbegin(); o != s.made.rend(); ++o) objects_.erase(*o);  // children first
  if (s.record) DropRecordRef(*s.record);
  prototypes_.erase(it);
}

Engine::Prototype& Engine::PrototypeOf(const Template& t) {
  if (auto it = prototypes_.find(t.name); it != prototypes_.end()) return *it->second;
  auto proto = std::make_unique<Prototype>();
  BeginBuild();
  const size_t pendingBefore = pendingBirth_.size();
  GameObject* root = nullptr;
  try {
    root = t.build();
  } catch (const std::exception& e) {
    Diagnostic("template \"" + t.name + "\" failed to build: " + e.what());
  }
  // The builder made one unparented tree and nothing else: take it out of the
  // scene before it is born.
  const bool single = root && !root->parent_ && pendingBirth_.size() == pendingBefore + 1 &&
                      pendingBirth_.back() == root;
  std::vector<GameObject*> order;
  if (single) {
    pendingBirth_.pop_back();
    roots_.erase(std::remove(roots_.begin(), roots_.end(), root), roots_.end());
    std::vector<std::pair<GameObject*, size_t>> stack{{root, 0}};
    while (!stack.empty()) {
      auto [o, parent] = stack.back();
      stack.pop_back();
      const size_t index = order.size();
      order.push_back(o);
      proto->parents.push_back(parent);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back({*it, index});
    }
    auto ends = std::make_shared<std::vector<uint32_t>>(order.size());
    for (size_t i = order.size(); i-- > 0;) {
      (*ends)[i] = std::max((*ends)[i], static_cast<uint32_t>(i + 1));
      if (i > 0) (*ends)[proto->parents[i]] = std::max((*ends)[proto->parents[i]], (*ends)[i]);
    }
    proto->subtreeEnds = std::move(ends);
    proto->cloneable = true;
    for (GameObject* o : order) {
      auto node = objects_.extract(o);
      proto->objects.push_back(std::move(node.mapped()));
      o->transform_.PrepareLocal();  // copied by every clone, never built again
      if (o->Requested()) proto->cloneable = false;
      for (const auto& c : o->components_)
        if (c->destroyRequested_ || !c->Clone()) proto->cloneable = false;
    }
    if (!proto->cloneable)
      Diagnostic("template \"" + t.name + "\" holds what cannot be copied; it is built for every instance");
  } else if (root) {
    Diagnostic("template \"" + t.name + "\" made more than one tree; it is built for every instance");
    DestroyNow(root);  // never born: no callbacks
  }
  EndBuild();
  return *prototypes_.emplace(t.name, std::move(proto)).first->second;
}

namespace {
// Original to copy by the original's index in its prototype.
class IndexCloneMap : public CloneMap {
 public:
  IndexCloneMap(const std::vector<std::unique_ptr<GameObject>>& originals,
                const std::vector<GameObject*>& copies)
      : originals_(originals), copies_(copies) {}
  GameObject* Copy(GameObject* original) const override {
    for (size_t i = 0; i < originals_.size(); ++i)
      if (originals_[i].get() == original) return copies_[i];
    return original;
  }

 private:
  const std::vector<std::unique_ptr<GameObject>>& originals_;
  const std::vector<GameObject*>& copies_;
};
}  // namespace

void Engine::PrepareTemplate(const Template& t) {
  Prototype& p = PrototypeOf(t);
  if (!p.cloneable) return;
  p.spare.wanted = true;
  GrowSpare(p, p.objects.size());
}

bool Engine::GrowSpare(Prototype& p, size_t budget) {
  Spare& s = p.spare;
  const size_t n = p.objects.size();
  size_t i = s.made.size();
  if (i == n) return true;
  s.made.reserve(n);
  if (i == 0) {
    s.tokens = std::make_unique<Object::TokenBlock>();
    s.record = NewRecord(n);
    s.record->subtreeEnds = p.subtreeEnds;
  }
  struct TokenSource {
    explicit TokenSource(Object::TokenBlock* b) { Object::tokenSource = b; }
    ~TokenSource() { Object::tokenSource = nullptr; }
  } tokenSource(s.tokens.get());
  NoteLinksChange();
  for (const size_t end = std::min(n, i + budget); i < end; ++i) {
    const GameObject& o = *p.objects[i];
    auto owned = std::make_unique<GameObject>(*this, o.name_);
    GameObject* c = owned.get();
    if (i > 0) {
      c->parent_ = s.made[p.parents[i]];
      c->parent_->children_.push_back(c);
    }
    c->children_.reserve(o.children_.size());
    c->tag_ = o.tag_;
    c->activeSelf_ = o.activeSelf_;
    c->activeInHierarchy_ = o.activeInHierarchy_;
    c->cloned_ = true;
    c->tree_ = s.record;
    c->treeIndex_ = static_cast<uint32_t>(i);
    ++s.record->refs;
    // Marked live already (nothing reaches a spare's objects until it is
    // taken), so that the birth of the clone need not touch every object.
    c->born_ = true;
    c->transform_.CopyStateFrom(o.transform_);
    c->components_.reserve(o.components_.size());
    bool tokensSideBySide = true;
    for (const auto& comp : o.components_) {
      std::unique_ptr<Component> k = comp->Clone();
      k->owner_ = c;
      k->cloned_ = true;
      k->plain_ = comp->plain_;
      if (GameObject::Hooked(*k)) ++c->hookedComponents_;
      const auto at = [](const Object& x) { return reinterpret_cast<uintptr_t>(x.lifeToken().get()); };
      tokensSideBySide = tokensSideBySide && at(*k) == at(*c) + (1 + c->components_.size()) * sizeof(bool);
      c->components_.push_back(std::move(k));
    }
    if (tokensSideBySide && c->components_.size() < 0xffff) c->tokenRun_ = static_cast<uint16_t>(1 + c->components_.size());
    objects_.emplace(c, std::move(owned));
    ++spareObjects_;
    s.made.push_back(c);
  }
  if (i < n) return false;
  // The whole tree is there: handles into the kept tree turn to the copies.
  const IndexCloneMap map(p.objects, s.made);
  s.hooked.clear();
  for (GameObject* c : s.made)
    for (const auto& comp : c->components_) {
      comp->RemapReferences(map);
      // Those of hidden objects get nothing at the birth (a callback that
      // shows one during it calls them itself): left out, the birth need
      // not touch them.
      if ((!comp->plain_ || comp->script_) && c->activeInHierarchy_) s.hooked.push_back(comp.get());
    }
  return true;
}

GameObject* Engine::TakeSpare(Prototype& p) {
  GrowSpare(p, p.objects.size());
  Spare& s = p.spare;
  GameObject* root = s.made.front();
  NoteStructureChange();
  spareObjects_ -= s.made.size();  // the engine owns them already
  CloneRecord* record = s.record;
  s.record = nullptr;
  record->root = root;
  record->members = std::move(s.made);
  record->tokens = std::move(s.tokens);  // the taken clone's tokens keep their block
  taken_.push_back({root, structureVersion_, record, std::move(s.hooked)});
  // The next clone's lists reuse those of one born before (no large allocation).
  s.made = {};
  s.hooked = {};
  if (!freeOrders_.empty()) {
    s.made = std::move(freeOrders_.back());
    freeOrders_.pop_back();
  }
  if (!freeHooked_.empty()) {
    s.hooked = std::move(freeHooked_.back());
    freeHooked_.pop_back();
  }
  housekeepingPause_ = 2;  // this frame and the next, whose physics step builds the new volumes
  s.wanted = true;  // the next instance finds one ready
  roots_.push_back(root);
  // Taken inside a scene's or a template's builder, it waits for the builder
  // to end as everything the builder made does, unborn until then.
  if (buildDepth_ > 1)
    for (GameObject* o : record->members) o->born_ = false;
  if (buildDepth_ > 0) pendingBirth_.push_back(root);
  return root;
}

void Engine::Housekeep() {
  if (housekeepingPause_ > 0) {
    --housekeepingPause_;
    return;
  }
  physics_->RenewSpareVolumes(kRenewedVolumesPerFrame);
  size_t budget = kSpareObjectsPerFrame;
  for (auto& entry : prototypes_) {
    Prototype& p = *entry.second;
    if (!p.cloneable || !p.spare.wanted || p.spare.made.size() == p.objects.size()) continue;
    const size_t before = p.spare.made.size();
    GrowSpare(p, budget);
    budget -= p.spare.made.size() - before;  // at least one made: it was not complete
    if (budget == 0) break;
  }
  if (budget < kSpareObjectsPerFrame) return;  // this frame's slice went to cloning
  for (size_t n = 0; n < kFreedObjectsPerFrame && graveyardFreed_ < graveyard_.size();) {
    Grave& g = graveyard_[graveyardFreed_];
    if (!g.tree) {
      objects_.erase(g.object);
      ++n;
      --graveyardObjects_;
      ++graveyardFreed_;
      continue;
    }
    CloneRecord& r = *g.tree;
    // This slice of the tree, in the order its members were made (those
    // destroyed on their own are freed as such). From the last member back,
    // each free merged into the heap's top, and every such free made glibc
    // tidy its free lists (237 times a run against 19): the frame after a
    // drop ran twice as long at its worst. Nothing has read these objects
    // since long before their drop: their memory is asked for all together
    // first, then freed, rather than waited for object by object.
    std::array<GameObject*, kFreedObjectsPerFrame> slice;
    size_t m = 0;
    while (n + m < kFreedObjectsPerFrame && g.next < r.members.size()) {
      const size_t i = g.next++;
      if (!Bit(r.dead, static_cast<uint32_t>(i))) slice[m++] = r.members[i];
    }
    for (size_t k = 0; k < m; ++k) __builtin_prefetch(slice[k]);
    for (size_t k = 0; k < m; ++k) __builtin_prefetch(slice[k]->components_.data());
    for (size_t k = 0; k < m; ++k) objects_.erase(slice[k]);
    n += m;
    graveyardObjects_ -= m;
    if (g.next < r.members.size()) break;
    ++graveyardFreed_;
    DropRecordRef(r);  // the engine's hold
  }
  if (graveyardFreed_ == graveyard_.size()) {
    graveyard_.clear();
    graveyardFreed_ = 0;
  }
}

GameObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation) {
  if (!t) {
    Diagnostic("cannot instantiate an empty template");
    return nullptr;
  }
  BeginBuild();
  GameObject* root = nullptr;
  Prototype* proto = t.buildOnce ? &PrototypeOf(t) : nullptr;
  if (proto && proto->cloneable) {
    root = TakeSpare(*proto);
  } else {
    try {
      root = t.build();
    } catch (const std::exception& e) {
      Diagnostic("template \"" + t.name + "\" failed to build: " + e.what());
    }
  }
  if (root) {
    if (root->parent_) root->SetParent(nullptr, true);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
  }
  EndBuild();
  return root;
}

void Engine::Activate(GameObject& obj) {
  if (obj.hookedComponents_ == 0) return;  // its components' callbacks are the empty ones
  auto comps = obj.components_.size();
  for (size_t i = 0; i < comps && i < obj.components_.size(); ++i) {
    if (!obj.activeInHierarchy_ || obj.Requested()) return;
    CallAwakeEnable(*obj.components_[i]);
  }
}

void Engine::Deactivate(GameObject& obj) {
  if (obj.hookedComponents_ == 0) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) CallDisable(*obj.components_[i]);
}

void Engine::OnActiveChanged(GameObject& obj, bool nowActive) {
  if (nowActive)
    Activate(obj);
  else
    Deactivate(obj);
}

void Engine::OnComponentAttached(GameObject& obj, Component& c) {
  ++t_componentsAttached;
  if (obj.born_ && obj.activeInHierarchy_ && !obj.Requested()) CallAwakeEnable(c);
  SettleOutsideFrame();
}

void Engine::CallAwakeEnable(Component& c) {
  GameObject& obj = *c.owner_;
  if (obj.Going(c)) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    NoteMemberAwake(obj);
    Guard(c, "Awake", [&] { c.Awake(); });
  }
  if (!obj.activeInHierarchy_ || obj.Requested() || obj.Going(c)) return;
  if (!c.enabledNotified_) {
    c.enabledNotified_ = true;
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
  }
  if (Script* s = c.script_; s && !s->started_ && !s->inUpdateList_ && !s->inStartList_) {
    s->inStartList_ = true;
    startList_.push_back(s);
  }
}

void Engine::CallDisable(Component& c) {
  if (Script* s = c.script_) s->StopAllSequences();
  if (!c.enabledNotified_) return;
  c.enabledNotified_ = false;
  Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::RequestDestroy(GameObject* obj, float delaySeconds) {
  if (!Live(obj)) return;
  if (delaySeconds > 0) {
    timedDestroys_.push_back({Ref<GameObject>(obj), time_.time + delaySeconds});
    return;
  }
  if (obj->Requested()) return;
  if (obj->tree_ && buildDepth_ == 0 && obj->born_) {
    CloneRecord& r = RecordOf(obj->tree_);
    if (r.root == obj && r.valid && r.stage == CloneTreeMarks::kLive) {
      RequestHeld(r);
      destroyQueue_.push_back(obj);
      if (!inFrame_ && callbackDepth_ == 0) ApplyDestroys();
      return;
    }
  }
  NoteStructureChange();
  std::vector<GameObject*> tree = std::move(requestedTree_);  // a nested call finds it empty
  {
    Scratch<> stack(walkStack_);
    Walk(obj, tree, stack.v);
  }
  const uint64_t links = linksVersion_;
  for (GameObject* o : tree) {
    o->destroyRequested_ = true;
    if (o->hookedComponents_ > 0)  // only scripts have sequences
      for (auto& c : o->components_)
        if (Script* s = c->script_) s->StopAllSequences();
  }
  requestedTree_ = std::move(tree);
  requestedRoot_ = obj;
  requestedLinks_ = links;
  destroyQueue_.push_back(obj);
  if (!inFrame_ && callbackDepth_ == 0 && buildDepth_ == 0) ApplyDestroys();
}

void Engine::RequestDestroy(Component* c) {
  if (!c || c->owner_->Going(*c)) return;
  c->destroyRequested_ = true;
  if (Script* s = c->script_) s->StopAllSequences();
  componentDestroyQueue_.push_back({Ref<GameObject>(c->owner_), c});
  if (!inFrame_ && callbackDepth_ == 0 && buildDepth_ == 0) ApplyDestroys();
}

void Engine::MarkSurvive(GameObject* obj) {
  if (!obj) return;
  GameObject* r = obj->root();
  r->surviveLoads_ = true;
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject& obj = *c->owner_;
  if (c->enabledNotified_) {
    c->enabledNotified_ = false;
    Guard(*c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_ && !c->destroyNotified_) {
    c->destroyNotified_ = true;
    Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  if (Script* s = c->script_) {
    if (s->inUpdateList_) LeaveUpdateList(*s);
    LeaveStartList(*s);
  }
  auto& list = obj.components_;
  const bool hooked = GameObject::Hooked(*c);
  const size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
             list.end());  // frees c
  if (list.size() < before && hooked) --obj.hookedComponents_;
}

void Engine::DestroyNow(GameObject* obj) {
  if (!Live(obj)) return;
  NoteStructureChange();
  if (obj->tree_) {
    CloneRecord& r = RecordOf(obj->tree_);
    if (r.held && r.root == obj && DestroyHeld(r)) return;
  }
  DestroyWalked(obj);
}

bool Engine::PassDying(GameObject* o) {
  if (o->hookedComponents_ == 0) {
    // Nothing to call: all its components go at once, none of them read.
    if (o->componentsGoing_) return false;
    o->componentsGoing_ = true;
    return true;
  }
  bool did = false;
  // By index: a callback may add a component to its own object.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyRequested_ && !c->enabledNotified_ && (c->destroyNotified_ || !c->awoken_)) continue;
    did = true;
    if (c->enabledNotified_) {
      c->enabledNotified_ = false;
      Guard(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    c->destroyRequested_ = true;
    // Once, also for a component whose own destroy was asked for and is
    // still queued: engine components unregister here.
    if (c->awoken_ && !c->destroyNotified_) {
      c->destroyNotified_ = true;
      Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (Script* s = c->script_) {
      s->StopAllSequences();
      if (s->inUpdateList_) LeaveUpdateList(*s);
      LeaveStartList(*s);
    }
  }
  return did;
}

void Engine::EndDestroyed(GameObject* o) {
  o->children_.clear();
  if (o->tree_) {
    CloneRecord& r = RecordOf(o->tree_);
    if (!Bit(r.dead, o->treeIndex_)) {
      SetBit(r.dead, o->treeIndex_);
      ++r.deadCount;
    }
    if (r.root == o) {
      r.root = nullptr;
      DropRecordRef(r);  // the engine's hold: nothing will destroy the tree as a whole
    }
  }
  if (!o->cloned_) {
    o->components_.clear();
    objects_.erase(o);
    return;
  }
  // A copy of a kept tree's object: what was added in its life goes now, as
  // everything else does; the copies wait in the graveyard, their handles
  // already empty.
  if (o->addedInLife_)
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->cloned_; });
  if (o->tokenRun_ > 0) {
    // Its own token and its cloned components' (those destroyed before
    // have ended already): the plain components are not read at all.
    o->EndLivesFromHere(o->tokenRun_);
  } else {
    o->EndLife();
    for (const auto& c : o->components_) c->EndLife();
  }
  o->ended_ = true;
  graveyard_.push_back({o, nullptr, 0});
  ++graveyardObjects_;
  housekeepingPause_ = std::max(housekeepingPause_, 1);
}

void Engine::DestroyWalked(GameObject* obj) {
  // The tree, parent before children.
  Scratch<> treeScratch(walkOrder_), stack(walkStack_);
  std::vector<GameObject*>& tree = treeScratch.v;
  // The tree changes only with the structure version: walked again only then.
  uint64_t walked = 0;
  auto walk = [&] {
    if (walked == structureVersion_ && !tree.empty()) return;
    if (obj == requestedRoot_ && requestedLinks_ == linksVersion_ && !requestedTree_.empty()) {
      tree.swap(requestedTree_);  // walked when it was asked to go, and still so
      requestedRoot_ = nullptr;
    } else {
      Walk(obj, tree, stack.v);
    }
    walked = structureVersion_;
  };
  // Callbacks first, while the tree is still whole. They may add to it (an
  // object created or moved under a dying one, a component added to one) but
  // cannot take a dying object out of it nor switch one on again, so go over
  // it again until a pass finds nothing left to do: whatever the tree holds in
  // the end has had its callbacks, and goes with it. A pass after one in which
  // no object moved and no component was added would find nothing.
  for (bool more = true; more;) {
    more = false;
    walk();
    const uint64_t structureBefore = structureVersion_, attachedBefore = t_componentsAttached;
    for (GameObject* o : tree) {
      o->dying_ = true;
      o->destroyRequested_ = true;
    }
    for (GameObject* o : tree) more = PassDying(o) || more;
    more = more && (structureVersion_ != structureBefore || t_componentsAttached != attachedBefore);
  }
  // Unlink and free.
  walk();
  const std::vector<GameObject*>& order = tree;
  NoteLinksChange();
  auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), obj), list.end());
  if (obj->parent_) NoteChildRemoved(obj->parent_, obj);
  if (!pendingBirth_.empty())
    std::erase_if(pendingBirth_, [](const GameObject* o) { return o->dying_; });
  for (auto it = order.rbegin(); it != order.rend(); ++it) EndDestroyed(*it);
}

// ---- cloned trees destroyed as a whole ----

Engine::CloneRecord* Engine::NewRecord(size_t members) {
  CloneRecord* r = nullptr;
  if (!freeRecords_.empty()) {
    r = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    records_.push_back(std::make_unique<CloneRecord>());
    r = records_.back().get();
  }
  r->awake.assign((members + 63) / 64, 0);
  r->dead.assign((members + 63) / 64, 0);
  r->refs = 1;  // the engine's hold
  return r;
}

void Engine::DropRecordRef(CloneRecord& r) {
  if (--r.refs > 0) return;
  // Nothing refers to it any more: its lists serve the next clones.
  r.members.clear();
  freeOrders_.push_back(std::move(r.members));
  r.members = {};
  r.extras.clear();
  r.added.clear();
  r.tokens.reset();
  r.subtreeEnds.reset();
  r.root = nullptr;
  r.deadCount = 0;
  r.valid = true;
  r.stage = CloneTreeMarks::kLive;
  r.held = false;
  r.cursor = 0;
  freeRecords_.push_back(&r);
}

void Engine::NoteChildAdded(GameObject* parent, GameObject* child) {
  if (parent->tree_ && parent->tree_ != child->tree_) RecordOf(parent->tree_).extras.emplace_back(child);
}

void Engine::NoteChildRemoved(GameObject* parent, GameObject* child) {
  if (!parent->tree_ || parent->tree_ == child->tree_) return;
  auto& extras = RecordOf(parent->tree_).extras;
  // Those gone with a member they hung from read empty: dropped on the way.
  std::erase_if(extras, [&](const Ref<GameObject>& e) { return !e || e.get() == child; });
}

void Engine::NoteComponentAdded(GameObject& o) {
  if (!o.tree_) return;
  CloneRecord& r = RecordOf(o.tree_);
  if (r.held && r.stage == CloneTreeMarks::kDying) {
    WriteHeldMarks(r);  // the new component is not going, whatever the object's place
    return;
  }
  // Visited by the pass as any object, and ended one by one with what it gained.
  SetBit(r.awake, o.treeIndex_);
  r.added.push_back(o.treeIndex_);
}

void Engine::NoteTreeChanged(GameObject& o) {
  if (!o.tree_) return;
  CloneRecord& r = RecordOf(o.tree_);
  if (r.held) WriteHeldMarks(r);
  r.valid = false;
}

void Engine::WriteHeldMarks(CloneRecord& r) {
  if (!r.held) return;
  const bool dying = r.stage == CloneTreeMarks::kDying;
  for (uint32_t i = 0; i < r.members.size(); ++i) {
    if (Bit(r.dead, i)) continue;
    GameObject* o = r.members[i];
    o->destroyRequested_ = true;
    if (!dying) continue;
    o->dying_ = true;
    // Passed by the destroy's pass without a visit: its components went.
    if (i < r.cursor && !Bit(r.awake, i)) {
      if (o->hookedComponents_ == 0)
        o->componentsGoing_ = true;
      else
        for (auto& c : o->components_) c->destroyRequested_ = true;
    }
  }
  r.held = false;
  r.valid = false;
  --GameObject::heldTrees_;
  std::erase(heldRecords_, &r);
}

void Engine::CollectExtras(CloneRecord& r, std::vector<ExtraRun>& runs, std::vector<GameObject*>& objs) {
  runs.clear();
  objs.clear();
  const std::vector<uint32_t>& ends = *r.subtreeEnds;
  uint32_t seq = 0;
  for (const Ref<GameObject>& e : r.extras) {
    GameObject* x = e.get();
    if (!x) continue;
    const uint32_t parent = x->parent_->treeIndex_;
    runs.push_back({ends[parent], parent, seq++, 0, 0});
  }
  // A walk reaches an extra once it has left its parent's members below;
  // of two parents whose subtrees end together, the deeper one (later in the
  // walk) first; under one parent, in the order of its children.
  std::sort(runs.begin(), runs.end(), [](const ExtraRun& a, const ExtraRun& b) {
    if (a.at != b.at) return a.at < b.at;
    if (a.parent != b.parent) return a.parent > b.parent;
    return a.seq < b.seq;
  });
  std::vector<GameObject*> live;  // by seq
  for (const Ref<GameObject>& e : r.extras)
    if (GameObject* x = e.get()) live.push_back(x);
  Scratch<> sub(walkOrder_), stack(walkStack_);
  for (ExtraRun& run : runs) {
    Walk(live[run.seq], sub.v, stack.v);
    run.begin = static_cast<uint32_t>(objs.size());
    objs.insert(objs.end(), sub.v.begin(), sub.v.end());
    run.end = static_cast<uint32_t>(objs.size());
  }
}

void Engine::RequestHeld(CloneRecord& r) {
  NoteStructureChange();
  r.stage = CloneTreeMarks::kRequested;
  r.held = true;
  ++GameObject::heldTrees_;
  heldRecords_.push_back(&r);
  // What a walk of the tree would mark and stop, in its order: the extras'
  // objects one by one, the members by the record (only the awake ones can
  // have timed sequences).
  std::vector<ExtraRun> runs = std::move(extraRunsScratch_);
  std::vector<GameObject*> objs = std::move(extraObjsScratch_);
  CollectExtras(r, runs, objs);
  const auto stopSequences = [](GameObject* o) {
    if (o->hookedComponents_ > 0)  // only scripts have sequences
      for (auto& c : o->components_)
        if (Script* s = c->script_) s->StopAllSequences();
  };
  size_t run = 0;
  const auto extrasBefore = [&](uint32_t at) {
    for (; run < runs.size() && runs[run].at <= at; ++run)
      for (uint32_t j = runs[run].begin; j < runs[run].end; ++j) {
        objs[j]->destroyRequested_ = true;
        stopSequences(objs[j]);
      }
  };
  const uint32_t n = static_cast<uint32_t>(r.members.size());
  for (uint32_t w = 0; w < r.awake.size(); ++w)
    for (uint64_t bits = r.awake[w] & ~r.dead[w]; bits; bits &= bits - 1) {
      const uint32_t i = w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
      extrasBefore(i);
      stopSequences(r.members[i]);
    }
  extrasBefore(n);
  runs.clear();
  objs.clear();
  extraRunsScratch_ = std::move(runs);
  extraObjsScratch_ = std::move(objs);
}

// The destroy of a whole cloned tree whose request the record holds: the
// same callbacks in the same order as DestroyWalked's, visiting only the
// awake members and the extras. False, with the marks written into the
// objects, when its callbacks changed the tree: DestroyWalked goes on.
bool Engine::DestroyHeld(CloneRecord& r) {
  r.stage = CloneTreeMarks::kDying;
  r.cursor = 0;
  std::vector<ExtraRun> runs = std::move(extraRunsScratch_);
  std::vector<GameObject*> objs = std::move(extraObjsScratch_);
  CollectExtras(r, runs, objs);
  for (GameObject* o : objs) {
    o->dying_ = true;
    o->destroyRequested_ = true;
  }
  const uint64_t structureBefore = structureVersion_, attachedBefore = t_componentsAttached;
  const uint32_t n = static_cast<uint32_t>(r.members.size());
  size_t run = 0;
  // The next member to visit: the next awake one while the marks are held;
  // every one once they are written out (a callback changed the tree).
  const auto next = [&](uint32_t i) {
    for (; i < n; ++i)
      if (!Bit(r.dead, i) && (!r.held || Bit(r.awake, i))) break;
    return i;
  };
  for (uint32_t i = next(0);; i = next(i + 1)) {
    for (; run < runs.size() && runs[run].at <= i; ++run) {
      r.cursor = runs[run].at;
      for (uint32_t j = runs[run].begin; j < runs[run].end; ++j) PassDying(objs[j]);
    }
    if (i >= n) break;
    r.cursor = i;
    PassDying(r.members[i]);
  }
  r.cursor = n;
  GameObject* root = r.root;
  if (!r.held || structureVersion_ != structureBefore || t_componentsAttached != attachedBefore) {
    WriteHeldMarks(r);
    runs.clear();
    objs.clear();
    extraRunsScratch_ = std::move(runs);
    extraObjsScratch_ = std::move(objs);
    DestroyWalked(root);
    return true;
  }
  // Unlink: the root leaves its parent, the extras and the members that
  // gained a component end as any object does, and the other members' lives
  // end together, their memory left to the graveyard.
  r.root = nullptr;  // the graveyard takes over the engine's hold
  NoteLinksChange();
  auto& list = root->parent_ ? root->parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), root), list.end());
  if (root->parent_) NoteChildRemoved(root->parent_, root);
  if (!pendingBirth_.empty())
    std::erase_if(pendingBirth_, [](const GameObject* o) { return o->Dying(); });
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    objs[it->begin]->parent_->children_.clear();  // a member: what hung from it goes
    for (uint32_t j = it->end; j-- > it->begin;) EndDestroyed(objs[j]);
  }
  for (uint32_t i : r.added)
    if (!Bit(r.dead, i)) EndDestroyed(r.members[i]);
  r.tokens->EndAll();
  r.tokens.reset();  // its chunks go with the last of their tokens, as anyone's
  r.stage = CloneTreeMarks::kGone;
  r.held = false;
  --GameObject::heldTrees_;
  std::erase(heldRecords_, &r);
  graveyard_.push_back({nullptr, &r, 0});  // it keeps the engine's hold until freed
  graveyardObjects_ += r.members.size() - r.deadCount;
  housekeepingPause_ = std::max(housekeepingPause_, 1);
  runs.clear();
  objs.clear();
  extraRunsScratch_ = std::move(runs);
  extraObjsScratch_ = std::move(objs);
  return true;
}

void Engine::LeaveStartList(Script& s) {
  if (!s.inStartList_) return;
  s.inStartList_ = false;
  startList_.erase(std::remove(startList_.begin(), startList_.end(), &s), startList_.end());
}

void Engine::LeaveUpdateList(Script& s) {
  // A script is in the list once, at its index (or already left it).
  if (s.updateIndex_ < updateList_.size() && updateList_[s.updateIndex_] == &s) {
    updateList_[s.updateIndex_] = nullptr;
    ++updateHoles_;
  }
}

void Engine::ApplyDestroys() {
  if (draining_) return;  // a destroy callback asked for more: the loop below takes it
  draining_ = true;
  const bool wasInFrame = inFrame_;
  inFrame_ = true;  // queue only; drained below
  for (auto& td : timedDestroys_) {
    if (!td.obj || td.at > time_.time + kWaitEpsilon) continue;
    GameObject* o = td.obj.get();
    td.obj.reset();
    RequestDestroy(o, 0);
  }
  inFrame_ = wasInFrame;
  timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                      [](const TimedDestroy& t) { return !t.obj; }),
                       timedDestroys_.end());
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    // Each batch trades storage with its queue: nothing is allocated per frame.
    {
      Scratch<std::pair<Ref<GameObject>, Component*>> comps(componentBatch_);
      comps.v.swap(componentDestroyQueue_);
      for (auto& queued : comps.v) {
        Component* c = queued.second;  // not a structured binding: clang 14 cannot capture one
        // The component may have gone with its object already.
        GameObject* owner = queued.first.get();
        if (!owner) continue;
        auto& list = owner->components_;
        if (std::any_of(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }))
          DestroyComponentNow(c);
      }
    }
    Scratch<> objs(destroyBatch_);
    objs.v.swap(destroyQueue_);
    for (GameObject* o : objs.v) DestroyNow(o);
  }
  // Compact the update list once it has many holes.
  if (updateHoles_ > 64 && updateHoles_ * 4 > updateList_.size()) {
    updateList_.erase(std::remove(updateList_.begin(), updateList_.end(), nullptr),
                      updateList_.end());
    updateHoles_ = 0;
    for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateIndex_ = i;
  }
  draining_ = false;
}

// ---- messages ----

void Engine::SendMessage(GameObject* obj, std::string_view name, const std::string* arg) {
  if (!Live(obj) || !obj->activeInHierarchy_ || obj->Requested()) return;
  static const std::string kEmpty;
  bool delivered = false;
  auto comps = obj->GetComponents<Script>();
  for (Script* s : comps) {
    for (const MessageEntry& e : s->Messages()) {
      if (e.name != name) continue;
      if (!delivered && config_.trace)
        config_.trace->Emit("message", {{"object", obj->path()}, {"name", std::string(name)}});
      delivered = true;
      Guard(*s, e.name.c_str(), [&] { e.call(*s, arg ? *arg : kEmpty); });
      break;
    }
  }
  SettleOutsideFrame();
}

// ---- sequences ----

void Engine::StartSequence(Script& owner, std::shared_ptr<SequenceState> s) {
  if (!s || !s->handle) return;
  s->owner = &owner;
  // A script on its way out (from its OnDisable or OnDestroy, say) would
  // leave the sequence running after it is freed.
  const bool going = owner.gameObject().destroyRequested() || owner.destroyRequested_;
  if (going || !owner.gameObject().activeInHierarchy()) {
    Diagnostic(owner.TypeName() + ": cannot start a timed sequence on " +
               (going ? "a script being destroyed" : "an inactive object") + " \"" +
               owner.gameObject().name() + "\"");
    s->handle.destroy();
    s->handle = nullptr;
    s->finished = true;
    return;
  }
  owner.sequences_.push_back(s);
  sequences_.push_back(s);
  NoteMemberAwake(owner.gameObject());  // its destroy stops it
  Resume(s);
}

void Engine::Resume(const std::shared_ptr<SequenceState>& s) {
  if (s->stopped || s->finished || !s->handle) return;
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (s->error) {
    ReportException(*s->owner, "timed sequence", s->error);
    s->error = nullptr;
    s->finished = true;
  }
  if ((s->finished || s->stopped) && s->handle) {
    s->handle.destroy();
    s->handle = nullptr;
  }
}

void Engine::ResumeSequences() {
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    auto s = sequences_[i];
    if (s->stopped || s->finished || !s->handle) continue;
    if (LeftWithScene(s->owner->gameObject())) continue;  // goes with its scene
    const bool due = s->zeroWait ? time_.frameCount >= s->wakeFrame
                                 : time_.time + kWaitEpsilon >= s->wakeAt;
    if (due) Resume(s);
  }
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const auto& s) { return s->stopped || s->finished; }),
                   sequences_.end());
}

// ---- scenes ----

void Engine::RegisterScene(const std::string& name, int buildIndex, Scenes::Builder build) {
  scenes_[name] = SceneEntry{buildIndex, std::move(build)};
}

Template Engine::LoadTemplate(std::string_view path) const {
  auto it = templates_.find(path);
  if (it == templates_.end()) {
    Diagnostic("no template at \"" + std::string(path) + "\"");
    return {};
  }
  return it->second;
}

std::vector<std::string> Engine::sceneNames() const {
  std::vector<std::pair<int, std::string>> v;
  for (auto& [n, e] : scenes_) v.push_back({e.index, n});
  std::sort(v.begin(), v.end());
  std::vector<std::string> out;
  for (auto& p : v) out.push_back(p.second);
  return out;
}

std::string Engine::SceneNameByIndex(int index) const {
  for (auto& [n, e] : scenes_)
    if (e.index == index) return n;
  return {};
}

void Engine::RequestSceneLoad(std::string_view name) {
  if (!HasScene(name)) {
    std::string msg = "unknown scene \"" + std::string(name) + "\"; staying in \"" + sceneName_ + "\"";
    Diagnostic(msg);
    if (config_.trace) config_.trace->Emit("error", {{"text", msg}});
    return;
  }
  pendingScene_ = std::string(name);
}

void Engine::ApplySceneLoad() {
  if (pendingScene_.empty()) return;
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  for (GameObject* r : std::vector<GameObject*>(roots_)) {
    if (r->surviveLoads_) continue;
    bool was = inFrame_;
    inFrame_ = true;
    RequestDestroy(r, 0);
    inFrame_ = was;
  }
  ApplyDestroys();
  sceneName_ = name;
  sceneIndex_ = it->second.index;
  time_.timeSinceLevelLoad = 0;
  if (config_.trace) config_.trace->Emit("scene", {{"name", name}, {"index", sceneIndex_}});
  BeginBuild();
  try {
    it->second.build();
  } catch (const std::exception& e) {
    Diagnostic("scene \"" + name + "\" failed to build: " + e.what());
  }
  EndBuild();
}

// ---- registries ----

void Engine::RegisterPathMover(PathMover* m) { movers_.push_back(m); }
void Engine::UnregisterPathMover(PathMover* m) {
  movers_.erase(std::remove(movers_.begin(), movers_.end(), m), movers_.end());
}
void Engine::RegisterAnimator(Animator* a) { animators_.push_back(a); }
void Engine::UnregisterAnimator(Animator* a) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}

void Engine::ReportException(const Component& c, const char* callback, std::exception_ptr e) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  std::string msg = c.TypeName() + "." + callback + " on \"" + c.gameObject().name() +
                    "\" threw: " + what;
  Diagnostic(msg);
  if (config_.trace) config_.trace->Emit("error", {{"text", msg}});
}

// ---- the frame ----

void Engine::RunStarts() {
  // Scripts that become active during this phase start in this frame too.
  while (!startList_.empty()) {
    // The batch and the list trade storage: nothing is allocated per frame.
    Scratch<Script*> batch(startBatch_);
    batch.v.swap(startList_);
    for (Script* s : batch.v) s->inStartList_ = false;
    for (Script* s : batch.v) {
      if (s->started_ || s->destroyRequested_) continue;
      GameObject& o = s->gameObject();
      if (!o.activeInHierarchy_ || o.Requested()) continue;  // re-queued when enabled
      s->started_ = true;
      s->inUpdateList_ = true;
      s->updateIndex_ = updateList_.size();
      updateList_.push_back(s);
      Guard(*s, "Start", [&] { s->Start(); });
    }
  }
}

void Engine::RunUpdates() {
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Script* s = updateList_[i];
    if (!s) continue;
    const GameObject& o = *s->owner_;
    if (!o.activeInHierarchy_ || o.Requested() || s->destroyRequested_) continue;
    try {
      s->Update();
    } catch (...) {
      ReportException(*s, "Update", std::current_exception());
    }
  }
}

void Engine::AdvanceMovers() {
  const float dt = time_.deltaTime;
  tweens_->Advance(dt);
  for (size_t i = 0; i < movers_.size(); ++i) {
    PathMover* m = movers_[i];
    if (m->gameObject().activeInHierarchy() && !m->gameObject().destroyRequested()) m->Advance(dt);
  }
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (a->gameObject().activeInHierarchy() && !a->gameObject().destroyRequested()) a->Advance(dt);
  }
}

void Engine::Frame(float unscaledDt) {
  g_current = this;
  inFrame_ = true;
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.timeSinceLevelLoad += time_.deltaTime;
  time_.unscaledTime += unscaledDt;
  AdvanceAudioClock(*this, unscaledDt);
  if (onFrameStart) onFrameStart();

  RouteUIPointer(*this);
  focus_.Route(input_);
  RunStarts();
  physics_->Step(time_.deltaTime);
  RunStarts();  // what the trigger callbacks made starts before every-frame callbacks see it
  RunUpdates();
  ResumeSequences();
  AdvanceMovers();
  ApplyDestroys();
  inFrame_ = false;
  ApplySceneLoad();
  if (onRender) onRender();
  settings_->Flush();
  // Keys and touch phases belong to one frame only.
  input_.keysDown.clear();
  input_.touches.clear();
  Housekeep();
}

}  // namespace flume
