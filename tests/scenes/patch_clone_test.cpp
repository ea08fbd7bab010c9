// A patch laid from the template's kept tree is what building it gives: the
// same objects in the same order, the same components in the same state, and
// the same random draws once it is populated.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/SlideScript.h"
#include "platform/Engine.h"
#include "platform/WaypointPath.h"
#include "scenes/EffectScripts.h"
#include "scenes/SlidePatches.h"
#include "ui/TextureAnimScript.h"

namespace flume {
namespace {

// Exact bits, so that a rounding difference shows.
std::string Bits(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
  return buf;
}
template <int N>
std::string Bits(const glm::vec<N, float>& v) {
  std::ostringstream s;
  s << "(";
  for (int i = 0; i < N; ++i) s << (i ? " " : "") << Bits(v[i]);
  s << ")";
  return s.str();
}
std::string Bits(const Quat& q) { return Bits(Vec4(q.w, q.x, q.y, q.z)); }
std::string Bits(const Mat4& m) { return Bits(m[0]) + Bits(m[1]) + Bits(m[2]) + Bits(m[3]); }

// Where `o` sits below `root`, by child indices ("-" outside it).
std::string PlaceIn(const GameObject* o, const GameObject* root) {
  std::vector<int> steps;
  for (; o && o != root; o = o->parent()) steps.push_back(o->siblingIndex());
  if (o != root) return "-";
  std::ostringstream s;
  s << "root";
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) s << "/" << *it;
  return s.str();
}

void DescribeComponent(const Component& c, const GameObject& root, std::ostream& out) {
  out << "  " << c.TypeName();
  if (auto* v = dynamic_cast<const Collider*>(&c)) {
    out << " shape " << static_cast<int>(v->shape.get()) << " centre " << Bits(v->center.get()) << " size "
        << Bits(v->size.get()) << " radius " << Bits(v->radius) << " height " << Bits(v->height)
        << " trigger " << v->isTrigger << " in world " << (v->physicsHandle != nullptr);
  } else if (auto* r = dynamic_cast<const MeshRenderer*>(&c)) {
    out << " mesh " << r->mesh.get() << " enabled " << r->enabled;
    for (const Material& m : r->materials) {
      out << " [" << Bits(m.color) << " " << m.texture << " " << Bits(m.textureScale) << " "
          << m.transparent << " " << m.renderQueue << " " << m.unlit << " " << Bits(m.emission);
      for (const auto& [k, off] : m.textureOffsets) out << " " << k << Bits(off);
      out << "]";
    }
  } else if (auto* s = dynamic_cast<const SlideScript*>(&c)) {
    out << " coins " << PlaceIn(s->coins ? &s->coins->gameObject() : nullptr, &root) << " hurdles "
        << PlaceIn(s->hurdles ? &s->hurdles->gameObject() : nullptr, &root) << " low "
        << s->lowIntensityHurdles << " next " << Bits(s->nextPatchPos) << " prev " << s->prevHurdleIndex;
    for (const Template& t : s->powerupsTemplates) out << " " << t.name << (t ? "" : "(empty)");
  } else if (auto* spin = dynamic_cast<const SpinScript*>(&c)) {
    out << " " << Bits(spin->degreesPerSecond);
  } else if (auto* anim = dynamic_cast<const TextureAnimScript*>(&c)) {
    out << " " << Bits(anim->scrollSpeed) << " " << static_cast<int>(anim->cordinate) << " "
        << anim->materialNum << " rend "
        << (anim->rend ? PlaceIn(&anim->rend->gameObject(), &root) : std::string("none"));
  } else if (auto* a = dynamic_cast<const AudioSource*>(&c)) {  // a power-up's
    out << " " << a->clip << " " << Bits(a->volume) << " " << a->loop << " " << a->playOnAwake << " "
        << a->isPlaying();
  } else if (!dynamic_cast<const WaypointPath*>(&c) && !dynamic_cast<const StaticMeshGroup*>(&c)) {  // no state
    out << " (a kind this test does not know: describe it here)";
    ADD_FAILURE() << "patch component " << c.TypeName() << " is not described";
  }
  out << "\n";
}

void Describe(const GameObject& o, const GameObject& root, std::ostream& out) {
  const Transform& t = o.transform();
  out << PlaceIn(&o, &root) << " " << o.name() << " tag " << o.tag() << " self " << o.activeSelf()
      << " active " << o.activeInHierarchy() << " local " << Bits(t.localPosition())
      << Bits(t.localRotation()) << Bits(t.localScale()) << " world " << Bits(t.localToWorld())
      << " version " << t.worldVersion() << "\n";
  for (const auto& c : o.components()) DescribeComponent(*c, root, out);
  for (const GameObject* child : o.children()) Describe(*child, root, out);
}

std::string Describe(const GameObject* root) {
  std::ostringstream out;
  if (root) Describe(*root, *root, out);
  return out.str();
}

struct Laid {
  std::string fresh;      // as it comes from the template
  std::string populated;  // after its first frames
  std::string again;      // another patch of the same template, laid after the first was dropped
  std::string againPopulated;
  size_t liveBeforeAgain = 0;  // objects in the scene just before that
  int nextDraw = 0;       // the engine's next random number after all that
  int builds = 0;         // times the builder ran
};

enum class Way {
  Built,     // the builder runs for every patch
  Cloned,    // cloned from the kept tree, the first clone made when it is asked for
  Prepared,  // as the level does it: the kept tree and a clone of it made before the first patch
};

// Lays patch `index` the way the spawner does, drops it as the rider's
// destroy marker does, lets the frames between two patches go by and lays
// another of the same template: the second is the clone made over those
// frames while the first one's objects were freed.
Laid Lay(size_t index, bool mirrored, Way way) {
  Engine engine{EngineConfig{.seed = 11}};
  Laid out;
  Template t = slide::PatchTemplates()[index];
  t.buildOnce = way != Way::Built;
  auto build = t.build;
  t.build = [&out, build] {
    ++out.builds;
    return build();
  };
  GameObject* holder = engine.CreateObject("Slide", nullptr);
  if (way == Way::Prepared) engine.PrepareTemplate(t);
  auto lay = [&] {
    GameObject* patch = engine.Instantiate(t, Vec3(0), QuatIdentity());
    patch->SetParent(holder, true);
    patch->transform().SetLocalPosition(Vec3(3, -2, 40));
    patch->transform().SetLocalScale(Vec3(1));
    if (mirrored) patch->transform().SetLocalScale(Vec3(-1, 1, 1));
    return patch;
  };
  GameObject* patch = lay();
  out.fresh = Describe(patch);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
  out.populated = Describe(patch);
  Objects::Destroy(patch);
  for (int i = 0; i < 200; ++i) engine.Frame(1.0f / 60);
  out.liveBeforeAgain = engine.liveObjectCount();
  GameObject* second = lay();
  out.again = Describe(second);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
  out.againPopulated = Describe(second);
  out.nextDraw = Random::Range(0, 1 << 30);
  return out;
}

TEST(PatchClone, EveryDesignPlainAndMirroredIsWhatBuildingGives) {
  for (size_t index = 0; index < slide::TemplateDesigns().size(); ++index) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(slide::TemplateDesigns()[index].name + (mirrored ? " mirrored" : " plain"));
      const Laid built = Lay(index, mirrored, Way::Built);
      EXPECT_EQ(built.builds, 2);
      EXPECT_NE(built.populated, built.fresh) << "the first frames populate the patch";
      EXPECT_EQ(built.again, built.fresh);
      for (Way way : {Way::Cloned, Way::Prepared}) {
        SCOPED_TRACE(way == Way::Cloned ? "cloned when asked for" : "prepared ahead");
        const Laid cloned = Lay(index, mirrored, way);
        EXPECT_EQ(cloned.builds, 1) << "the kept tree is built once and cloned after";
        EXPECT_EQ(cloned.fresh, built.fresh);
        EXPECT_EQ(cloned.populated, built.populated);
        EXPECT_EQ(cloned.again, built.again) << "a clone's life leaves the kept tree as it was";
        EXPECT_EQ(cloned.againPopulated, built.againPopulated);
        EXPECT_EQ(cloned.liveBeforeAgain, built.liveBeforeAgain)
            << "the clone made ahead and the dropped patch's objects are not in the scene";
        EXPECT_EQ(cloned.nextDraw, built.nextDraw) << "the same random draws, in the same order";
      }
    }
  }
}

}  // namespace
}  // namespace flume
