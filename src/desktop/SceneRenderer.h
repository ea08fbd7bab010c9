#pragma once
// Draws a frame's draw list with OpenGL 3.3: mesh renderers with their own
// material instances (colour, procedural texture with scale and the
// "_MainTex" offset, transparency, emission, unlit), one directional light,
// ambient light, distance fog and a sky gradient, seen from the main camera.
//
// World space is left-handed: x right, y up, z forward, and the camera looks
// along its +z. Meshes are uploaded once each, cached by the shared mesh they
// come from, and freed when that mesh is gone; textures are made once by name.

#include "desktop/DepthHalves.h"
#include "desktop/GlUtil.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Assets.h"
#include "platform/DrawList.h"

namespace flume {

struct RenderStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int meshesUploaded = 0;  // distinct meshes resident on the GPU
  int culled = 0;          // renderers skipped as outside the view
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL context; false with *error when the shaders fail.
  // A screen with no camera (a menu) needs none of it: a front end may leave
  // it until after its first frame; the first 3D frame calls it otherwise.
  bool Init(std::string* error);
  bool ready() const { return ready_; }
  // Draws the list's 3D scene into the bound framebuffer of the given size,
  // over all of it. Textures come from `assets`, made once each by name.
  // Throws when the shaders it needs cannot be built. The depth a frame
  // leaves may be the next one's start (DepthHalves): between two frames
  // into a framebuffer nothing else may write into its depth.
  void Render(const DrawList& list, const AssetRegistry& assets, int width, int height, RenderStats& stats);

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
  struct MergedMesh {
    GpuMesh gpu;
    uint64_t signature = 0;
    std::vector<std::weak_ptr<const Mesh>> sources;  // the parts' meshes, in order
    std::vector<std::pair<GLsizei, GLsizei>> ranges;  // each part's first index and index count
    uint64_t lastUsed = 0;
  };
  // A static group's chunk as one mesh, merged again whenever its parts change.
  const MergedMesh* MergedFor(const MeshBatch& batch);
  template <class V>
  void Upload(GpuMesh& g, const std::vector<V>& verts, const std::vector<uint32_t>& idx);
  static void Free(GpuMesh& g);
  GLuint TextureFor(const AssetRegistry& assets, const std::string& name);
  // The colour (to the sky's horizon) and the depth, for a screen without a 3D view.
  void Clear(const RenderEnvironment& env, int width, int height);
  void BeginMeshes(const DrawList& list);
  void DrawQueue(const std::vector<MeshDraw>& draws, const DrawList& list, const AssetRegistry& assets,
                 RenderStats& stats);
  // Sets up everything a draw of `d` needs but the draw itself.
  void PrepareDraw(const MeshDraw& d, const GpuMesh& mesh, const AssetRegistry& assets);
  void DrawElements(GLsizei first, GLsizei count, RenderStats& stats);
  void DrawSky(const Mat4& viewRotProj, const RenderEnvironment& env);
  void SweepMeshes();

  // The mesh program, with or without a texture to sample; the same vertex stage.
  struct MeshProgram {
    GLuint id = 0;
    struct {
      GLint model, viewProj, normalMat, color, tex, texScale, texOffset, lightDir, lightColor, ambient, emission,
          unlit, camPos, fogColor, fog;
    } u{};
  };
  bool BuildMeshProgram(MeshProgram& p, const char* fragmentSource, std::string* error);
  void UseMeshProgram(const MeshProgram& p);

  MeshProgram textured_, plain_;
  bool ready_ = false;  // Init has built everything
  DepthHalves depth_;
  GLuint skyProgram_ = 0, skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
  GLsizei skyIndexCount_ = 0;
  struct {
    GLint viewRotProj, top, horizon, fogColor;
  } sky_{};
  std::map<const Mesh*, GpuMesh> meshes_;
  std::map<std::tuple<const void*, int, int>, MergedMesh> merged_;  // by group, chunk, look
  std::map<std::string, GLuint, std::less<>> textures_;
  GLuint whiteTex_ = 0;
  // What is bound now, so that unchanged state is not set again.
  struct {
    const MeshProgram* program = nullptr;
    const std::string* texture = nullptr;
    const GpuMesh* mesh = nullptr;
    GLenum frontFace = 0;
  } bound_;
  uint64_t frames_ = 0;
};

}  // namespace flume
