#pragma once
// What the renderer draws: meshes with per-renderer material instances,
// cameras, a directional light and the scene's environment.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace flume {

// Geometry in the object's local space. Meshes are built once (per template)
// and shared; the renderer uploads each distinct mesh once.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Vec4> colors;  // optional per-vertex tint
  std::vector<uint32_t> indices;
};

struct Material {
  Vec4 color{1, 1, 1, 1};
  std::string texture;  // procedural texture name, empty for none
  Vec2 textureScale{1, 1};
  bool transparent = false;
  // Opaque surfaces draw in ascending queue, near to far within one. A large
  // surface that covers others (the water over a channel's floor) draws
  // early so the pixels it hides are never shaded.
  int renderQueue = 0;
  bool unlit = false;
  float emission = 0;
  std::map<std::string, Vec2, std::less<>> textureOffsets;  // by property, e.g. "_MainTex"

  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vec2 offset) {
    textureOffsets[std::string(property)] = offset;
  }
};

class MeshRenderer : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  std::vector<Material> materials{Material{}};  // this renderer's own instances
  bool enabled = true;
  Material& material() { return materials.front(); }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshRenderer>(*this); }
};

// Marks an object whose subtree's meshes stay put against it (a patch's track
// and scenery). The draw list then hands the renderers the subtree's opaque
// parts that look alike as one merged draw, chunk by chunk along the object's
// z axis, so that the chunks out of view are still left out. Nothing else
// changes: whatever the subtree does (parts moved, swapped, switched off) is
// seen the next frame, at the cost of merging that chunk again.
class StaticMeshGroup : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<StaticMeshGroup>(*this); }
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 400;
  // The main camera is the first active camera on an object tagged "MainCamera".
  static Camera* main();
};

class DirectionalLight : public Component {
 public:
  Vec3 color{1, 1, 1};
  float intensity = 1;  // shines along the object's forward axis
};

struct RenderEnvironment {
  Vec3 ambient{0.45f, 0.5f, 0.6f};
  Vec3 skyTop{0.35f, 0.65f, 0.95f};
  Vec3 skyHorizon{0.8f, 0.92f, 1.0f};
  Vec3 fogColor{0.8f, 0.92f, 1.0f};
  float fogStart = 40;
  float fogEnd = 160;
};

namespace RenderSettings {
// The current engine's sky, ambient light and fog, which a scene builder sets.
RenderEnvironment& environment();
}  // namespace RenderSettings

}  // namespace flume
