#pragma once
// What a frame shows, as a list the renderers draw without knowing the scene
// tree: the camera, the light, the environment, the visible mesh draws in the
// order they are to be drawn, and the UI elements in painting order (with a
// ring over the button that has the keyboard focus, after its children).
//
// The builder walks the tree once a frame. It skips what is switched off or
// being destroyed, what lies wholly outside the view and what would cover
// less than a pixel; it keeps each mesh's bounds from one frame to the next
// while the mesh lives.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Render.h"
#include "platform/UI.h"

namespace flume {

class Engine;

struct CameraView {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f, farClip = 400;
  float aspect = 1;        // width / height of the viewport
  Mat4 view{1}, proj{1}, viewProj{1};
};

struct LightView {
  Vec3 direction{0};  // the direction the light travels
  Vec3 color{1};      // colour x intensity
};

struct MeshDraw {
  const std::shared_ptr<const Mesh>* mesh;  // the renderer's own, alive for the frame; null for a batch
  const Material* material;
  Mat4 model;
  float depth;     // view-space distance of the mesh's centre
  int batch = -1;  // else the merged parts of DrawList::batches drawn as one mesh
};

// Opaque parts of a static mesh group's chunk that look alike (their
// materials are equal), drawn as one mesh in the group's space with the
// first part's material and the group's transform: its visible parts, a run
// of neighbours at a time, with nothing set between the runs.
struct MeshBatch {
  struct Part {
    const std::shared_ptr<const Mesh>* mesh;
    Mat4 local;    // the part's place in the group
    bool visible;  // this frame: in view and not too small, as a draw of its own would be
  };
  const void* group = nullptr;  // the group's object
  int chunk = 0;                // the chunk along its z axis
  int look = 0;                 // which of the chunk's looks
  uint64_t signature = 0;       // of the parts' meshes and places: any change changes it
  std::vector<Part> parts;
};

// One UI element's picture or label: `transform` maps the element's own
// canvas units (centre origin, y up) to the canvas.
struct UiItem {
  enum class Kind { Image, Text };
  Kind kind;
  glm::mat3 transform;
  Vec2 size;       // the element's rectangle
  Vec4 tint;       // premultiplied by its alpha
  const Sprite* sprite = nullptr;  // images; never empty ("white" for none)
  const Text* text = nullptr;      // labels
};

struct DrawList {
  RenderEnvironment environment;
  bool hasCamera = false;  // without one only the UI is drawn
  CameraView camera;
  LightView light;
  // Opaque draws of objects of their own first, then the static mesh groups'
  // batches (the track and scenery they move over), each by render queue and
  // then near to far, so hidden pixels fail the depth test before they are
  // shaded; transparent ones far to near.
  std::vector<MeshDraw> opaque, transparent;
  std::vector<MeshBatch> batches;  // the first `batchCount` are this frame's
  size_t batchCount = 0;
  std::vector<UiItem> ui;  // canvases by sort order, then hierarchy order
  int culled = 0;          // mesh renderers left out as outside the view or too small
};

class DrawListBuilder {
 public:
  // The list for a viewport of width x height pixels; valid until the next
  // call or until the scene changes.
  const DrawList& Build(Engine& engine, int width, int height);

  // The camera a frame is seen from: the main camera, else the first active
  // camera of the scene in hierarchy order; null when there is none.
  static Camera* ChooseCamera(const Engine& engine);

 private:
  struct Bounds {
    std::weak_ptr<const Mesh> source;
    Vec3 center{0};
    float radius = 0;
    bool drawable = false;  // at least one triangle with valid indices
  };
  const Bounds& BoundsOf(const std::shared_ptr<const Mesh>& mesh);
  void SetCamera(const Camera& cam, int width, int height);
  struct Group;
  void CollectMeshes(GameObject& obj, std::vector<DirectionalLight*>& lights, Group* group);
  void AddToGroup(Group& g, const std::shared_ptr<const Mesh>& mesh, const Bounds& b, const Mat4& model,
                  const Material& m, bool visible);
  void FinishGroup(Group& g);
  bool Hidden(const Vec3& centre, float radius, float* depth) const;
  void CollectUi(GameObject& obj, const glm::mat3& parent, Vec2 parentGrowth);
  void SweepBounds();

  DrawList list_;
  std::map<const Mesh*, Bounds> bounds_;
  std::array<Vec4, 6> frustum_{};
  float pixelsPerUnitAtDepthOne_ = 1;
  uint64_t builds_ = 0;
  const GameObject* focused_ = nullptr;  // the keyboard focus, ringed over its button
  float focusPulse_ = 1;
};

}  // namespace flume
