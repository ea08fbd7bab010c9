#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "desktop/GlUtil.h"
#include "platform/Log.h"

namespace flume {

namespace {

// Lighting and fog are worked out per vertex: the meshes are low-poly with
// smooth-enough normals, and a software rasteriser spends its time per pixel.
// Everything that changes from one draw to the next (the material's colour
// among it) is a vertex-stage uniform: a software rasteriser takes a change of
// the fragment stage's constants for new pixel state, which costs it far more
// than the few multiplies per vertex.
const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec2 uTexScale;
uniform vec2 uTexOffset;
uniform vec3 uLightDir;     // the direction the light travels
uniform vec3 uLightColor;   // colour x intensity
uniform vec3 uAmbient;
uniform float uEmission;
uniform float uUnlit;
uniform vec3 uCamPos;
uniform vec2 uFog;          // start, end
out vec2 vUv;
out vec4 vTint;             // material colour x vertex colour x light on the surface (1 when unlit)
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
  vec3 toCam = uCamPos - world.xyz;
  float dist = length(toCam);
  vec3 v = toCam / max(dist, 0.0001);
  // Double-sided: a face seen from behind is lit as its front.
  if (dot(n, v) < 0.0) n = -n;
  // Wrapped diffuse and a sky/ground ambient keep the shading soft and bright.
  float diffuse = clamp(dot(n, -uLightDir) * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = uAmbient * mix(0.8, 1.15, n.y * 0.5 + 0.5);
  vec3 lit = ambient + uLightColor * diffuse + vec3(uEmission);
  vTint = uColor * vec4(aColor.rgb * mix(lit, vec3(1.0), uUnlit), aColor.a);
  vFog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  vUv = aUv * uTexScale + uTexOffset;
  gl_Position = uViewProj * world;
}
)";

// Two fragment stages: with the material's texture, and without one for the
// untextured materials, which then sample nothing (a texel costs a software
// rasteriser more than the rest of the pixel).
const char* kMeshTexturedFs = R"(in vec2 vUv;
in vec4 vTint;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 base = vTint * texture(uTex, vUv);
  fragColor = vec4(mix(base.rgb, uFogColor, vFog), base.a);
}
)";

const char* kMeshPlainFs = R"(in vec4 vTint;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(vTint.rgb, uFogColor, vFog), vTint.a);
}
)";

// The sky: a dome of directions round the camera, drawn at the far plane
// behind everything; its gradient is worked out per vertex (by elevation),
// so a pixel of sky costs no more than an interpolated colour.
const char* kSkyVs = R"(layout(location = 0) in vec3 aDir;
uniform mat4 uViewRotProj;  // projection x the camera's rotation alone
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
out vec3 vColor;
void main() {
  float up = aDir.y;
  vColor = up >= 0.0 ? mix(uHorizon, uTop, sqrt(up)) : mix(uHorizon, uFogColor * 0.92, min(-up * 4.0, 1.0));
  vec4 p = uViewRotProj * vec4(aDir, 1.0);
  gl_Position = p.xyww;
}
)";

const char* kSkyFs = R"(in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Elevations of the dome's rings, in degrees: close together near the
// horizon, where the gradient bends most.
constexpr float kSkyRings[] = {-90, -30, -12, -5, -2, 0, 2, 5, 10, 18, 30, 45, 65, 90};
constexpr int kSkySegments = 24;

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// A software rasteriser starts on the pixels of what it was given only at a
// flush; until then the thread that draws sets up every triangle alone while
// the rasteriser's threads wait. Handing the work over every so many draws
// lets the two overlap. (A GPU driver takes a flush as a cheap submit.)
constexpr int kDrawsPerFlush = 20;

uint8_t Unorm(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// Chunks not drawn for this many frames are let go (a patch left behind).
constexpr uint64_t kMergedKeptFrames = 240;

}  // namespace

void SceneRenderer::Free(GpuMesh& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  g = GpuMesh{};
}

namespace {

Vertex MakeVertex(const Mesh& m, size_t i, const Mat4* local, const glm::mat3* normalMat) {
  Vertex v;
  const Vec3 p = local ? Vec3(*local * Vec4(m.positions[i], 1)) : m.positions[i];
  std::memcpy(v.pos, &p, sizeof v.pos);
  Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
  if (normalMat) n = *normalMat * n;
  std::memcpy(v.normal, &n, sizeof v.normal);
  const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
  std::memcpy(v.uv, &uv, sizeof v.uv);
  const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1);
  v.color[0] = Unorm(c.x);
  v.color[1] = Unorm(c.y);
  v.color[2] = Unorm(c.z);
  v.color[3] = Unorm(c.w);
  return v;
}

// The mesh's triangles whose indices are all in range (others would read out
// of bounds), offset by `base`, turned round when `mirrored`.
void AppendTriangles(const Mesh& m, uint32_t base, bool mirrored, std::vector<uint32_t>& idx) {
  const size_t n = m.positions.size();
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    if (mirrored)
      idx.insert(idx.end(), {base + a, base + c, base + b});
    else
      idx.insert(idx.end(), {base + a, base + b, base + c});
  }
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  for (auto& [key, m] : meshes_) Free(m);
  for (auto& [key, m] : merged_) Free(m.gpu);
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
  if (textured_.id) glDeleteProgram(textured_.id);
  if (plain_.id) glDeleteProgram(plain_.id);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool SceneRenderer::BuildMeshProgram(MeshProgram& p, const char* fragmentSource, std::string* error) {
  p.id = gl::BuildProgram(kMeshVs, fragmentSource, error);
  if (!p.id) return false;
  auto U = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.u = {U("uModel"),     U("uViewProj"), U("uNormalMat"),  U("uColor"), U("uTex"),
         U("uTexScale"),  U("uTexOffset"), U("uLightDir"),  U("uLightColor"), U("uAmbient"),
         U("uEmission"),  U("uUnlit"),    U("uCamPos"),     U("uFogColor"), U("uFog")};
  return true;
}

bool SceneRenderer::Init(std::string* error) {
  if (!BuildMeshProgram(textured_, kMeshTexturedFs, error) || !BuildMeshProgram(plain_, kMeshPlainFs, error))
    return false;
  skyProgram_ = gl::BuildProgram(kSkyVs, kSkyFs, error);
  if (!skyProgram_) return false;
  auto S = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
  sky_ = {S("uViewRotProj"), S("uTop"), S("uHorizon"), S("uFogColor")};
  {
    std::vector<Vec3> dirs;
    for (float elev : kSkyRings)
      for (int k = 0; k <= kSkySegments; ++k) {
        const float e = glm::radians(elev), az = 2 * kPi * static_cast<float>(k) / kSkySegments;
        dirs.push_back(Vec3(std::cos(e) * std::cos(az), std::sin(e), std::cos(e) * std::sin(az)));
      }
    std::vector<uint32_t> idx;
    const uint32_t cols = kSkySegments + 1;
    for (uint32_t r = 0; r + 1 < std::size(kSkyRings); ++r)
      for (uint32_t k = 0; k < kSkySegments; ++k) {
        const uint32_t a = r * cols + k, b = a + 1, c = a + cols, d = c + 1;
        idx.insert(idx.end(), {a, b, d, a, d, c});
      }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(Vec3)), dirs.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &skyIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
    skyIndexCount_ = static_cast<GLsizei>(idx.size());
  }
  const unsigned char white[4] = {255, 255, 255, 255};
  whiteTex_ = gl::UploadRgba(1, 1, white, false, true);
  depth_ = DepthHalves(DepthHalves::SuitsCurrentContext());
  ready_ = true;
  return true;
}

const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    // The same address may belong to a new mesh once the old one is gone.
    if (!it->second.source.expired() && it->second.source.lock() == mesh) return &it->second;
    Free(it->second);
    meshes_.erase(it);
  }
  const Mesh& m = *mesh;
  if (m.positions.empty() || m.indices.empty()) return nullptr;
  std::vector<Vertex> verts(m.positions.size());
  for (size_t i = 0; i < verts.size(); ++i) verts[i] = MakeVertex(m, i, nullptr, nullptr);
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  AppendTriangles(m, 0, false, idx);
  GpuMesh g;
  g.source = mesh;
  Upload(g, verts, idx);
  auto [pos, inserted] = meshes_.emplace(mesh.get(), std::move(g));
  return &pos->second;
}

const SceneRenderer::MergedMesh* SceneRenderer::MergedFor(const MeshBatch& batch) {
  MergedMesh& e = merged_[{batch.group, batch.chunk, batch.look}];
  e.lastUsed = frames_;
  // The signature covers the parts' meshes by address and their places; the
  // meshes being the same ones still (not new ones at old addresses) is checked.
  bool same = e.gpu.vao && e.signature == batch.signature && e.sources.size() == batch.parts.size();
  for (size_t i = 0; same && i < batch.parts.size(); ++i)
    same = !e.sources[i].expired() && e.sources[i].lock() == *batch.parts[i].mesh;
  if (same) return &e;

  std::vector<Vertex> verts;
  std::vector<uint32_t> idx;
  e.sources.clear();
  e.ranges.clear();
  for (const MeshBatch::Part& p : batch.parts) {
    const Mesh& m = **p.mesh;
    e.sources.push_back(*p.mesh);
    const glm::mat3 m3(p.local);
    const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
    const auto base = static_cast<uint32_t>(verts.size());
    for (size_t i = 0; i < m.positions.size(); ++i) verts.push_back(MakeVertex(m, i, &p.local, &normalMat));
    // A mirrored part's triangles are turned round: the chunk is drawn with the group's winding.
    const auto first = static_cast<GLsizei>(idx.size());
    AppendTriangles(m, base, glm::determinant(m3) < 0, idx);
    e.ranges.emplace_back(first, static_cast<GLsizei>(idx.size()) - first);
  }
  if (e.gpu.vao) Free(e.gpu);
  e.signature = batch.signature;
  if (idx.empty()) return nullptr;
  Upload(e.gpu, verts, idx);
  return &e;
}

template <class V>
void SceneRenderer::Upload(GpuMesh& g, const std::vector<V>& verts, const std::vector<uint32_t>& idx) {
  bound_.mesh = nullptr;  // the upload below leaves no mesh bound
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
}

GLuint SceneRenderer::TextureFor(const AssetRegistry& assets, const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  ImageData img = assets.Texture(name);
  GLuint tex = img.empty() ? whiteTex_ : gl::UploadRgba(img.width, img.height, img.rgba.data(), true, true);
  if (img.empty()) Diagnostic("unknown texture \"" + name + "\"; drawing the material's colour alone");
  textures_.emplace(name, tex);
  return tex;
}

void SceneRenderer::SweepMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = merged_.begin(); it != merged_.end();) {
    if (it->second.lastUsed + kMergedKeptFrames < frames_) {
      Free(it->second.gpu);
      it = merged_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::DrawSky(const Mat4& viewRotProj, const RenderEnvironment& env) {
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(sky_.viewRotProj, 1, GL_FALSE, &viewRotProj[0][0]);
  glUniform3fv(sky_.top, 1, &env.skyTop[0]);
  glUniform3fv(sky_.horizon, 1, &env.skyHorizon[0]);
  glUniform3fv(sky_.fogColor, 1, &env.fogColor[0]);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(depth_.test());
  // The sky writes the far plane's depth where it shows, so that every pixel
  // holds a depth of this frame for the next one to draw over (DepthHalves).
  glDepthMask(GL_TRUE);
  glBindVertexArray(skyVao_);
  glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::Render(const DrawList& list, const AssetRegistry& assets, int width, int height,
                           RenderStats& stats) {
  stats = {};
  stats.culled = list.culled;
  if (!list.hasCamera) {  // nothing to see: the UI alone, over the sky's colour
    Clear(list.environment, width, height);
    depth_.Forget();
    return;
  }
  if (!ready()) {
    std::string error;
    if (!Init(&error)) throw std::runtime_error("the renderer cannot start: " + error);
  }
  // The sky's dome is drawn wherever the scene leaves a pixel uncovered, so
  // the colour needs no clearing: a full-window write saved (about 2 % of a
  // frame on a software rasteriser with two threads). The depth is cleared
  // only when the last frame's cannot be drawn over (DepthHalves).
  depth_.Begin(width, height);
  if (++frames_ % 120 == 0) SweepMeshes();

  BeginMeshes(list);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawQueue(list.opaque, list, assets, stats);

  // The sky fills only what the opaque scene left uncovered.
  glDisable(GL_CULL_FACE);
  DrawSky(list.camera.proj * glm::mat4_cast(glm::inverse(list.camera.rotation)), list.environment);
  bound_.program = nullptr;
  glEnable(GL_CULL_FACE);
  glBindVertexArray(bound_.mesh ? bound_.mesh->vao : 0);

  if (!list.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawQueue(list.transparent, list, assets, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  depth_.End();
  glFlush();  // the 3D view's last pixels go on while the UI is set up
  stats.meshesUploaded = static_cast<int>(meshes_.size() + merged_.size());
}

void SceneRenderer::Clear(const RenderEnvironment& env, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z, 1);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::BeginMeshes(const DrawList& list) {
  const RenderEnvironment& env = list.environment;
  for (const MeshProgram* p : {&textured_, &plain_}) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->u.viewProj, 1, GL_FALSE, &list.camera.viewProj[0][0]);
    glUniform3fv(p->u.lightDir, 1, &list.light.direction[0]);
    glUniform3fv(p->u.lightColor, 1, &list.light.color[0]);
    glUniform3fv(p->u.ambient, 1, &env.ambient[0]);
    glUniform3fv(p->u.camPos, 1, &list.camera.position[0]);
    glUniform3fv(p->u.fogColor, 1, &env.fogColor[0]);
    glUniform2f(p->u.fog, env.fogStart, env.fogEnd);
    glUniform1i(p->u.tex, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(depth_.test());
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  bound_ = {};
  bound_.program = &plain_;  // the last one used above
}

void SceneRenderer::DrawQueue(const std::vector<MeshDraw>& draws, const DrawList& list, const AssetRegistry& assets,
                              RenderStats& stats) {
  for (const MeshDraw& d : draws) {
    if (d.batch < 0) {
      const GpuMesh* g = MeshFor(*d.mesh);
      if (!g || g->indexCount == 0) continue;
      PrepareDraw(d, *g, assets);
      DrawElements(0, g->indexCount, stats);
      continue;
    }
    const MeshBatch& batch = list.batches[static_cast<size_t>(d.batch)];
    const MergedMesh* merged = MergedFor(batch);
    if (!merged) continue;
    PrepareDraw(d, merged->gpu, assets);
    // The visible parts, each run of neighbours in one call: what is out of
    // view costs nothing, as it did drawn part by part.
    const auto& ranges = merged->ranges;
    for (size_t i = 0; i < ranges.size();) {
      if (!batch.parts[i].visible) {
        ++i;
        continue;
      }
      const GLsizei first = ranges[i].first;
      GLsizei count = 0;
      for (; i < ranges.size() && batch.parts[i].visible; ++i) count += ranges[i].second;
      if (count > 0) DrawElements(first, count, stats);
    }
  }
}

void SceneRenderer::DrawElements(GLsizei first, GLsizei count, RenderStats& stats) {
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
  if (++stats.drawCalls % kDrawsPerFlush == 0) glFlush();
  stats.triangles += count / 3;
}

void SceneRenderer::PrepareDraw(const MeshDraw& d, const GpuMesh& mesh, const AssetRegistry& assets) {
  const Material& m = *d.material;
  const MeshProgram& p = m.texture.empty() ? plain_ : textured_;
  if (&p != bound_.program) {
    glUseProgram(p.id);
    bound_.program = &p;
  }
  if (!m.texture.empty() && (!bound_.texture || *bound_.texture != m.texture)) {
    glBindTexture(GL_TEXTURE_2D, TextureFor(assets, m.texture));
    bound_.texture = &m.texture;
  }
  const glm::mat3 m3(d.model);
  // A mirrored transform turns the triangles' winding round.
  const GLenum ff = glm::determinant(m3) < 0 ? GL_CCW : GL_CW;
  if (ff != bound_.frontFace) {
    glFrontFace(ff);
    bound_.frontFace = ff;
  }
  const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
  glUniformMatrix4fv(p.u.model, 1, GL_FALSE, &d.model[0][0]);
  glUniformMatrix3fv(p.u.normalMat, 1, GL_FALSE, &normalMat[0][0]);
  glUniform4fv(p.u.color, 1, &m.color[0]);
  glUniform2fv(p.u.texScale, 1, &m.textureScale[0]);
  const Vec2 offset = m.GetTextureOffset("_MainTex");
  glUniform2fv(p.u.texOffset, 1, &offset[0]);
  glUniform1f(p.u.emission, m.emission);
  glUniform1f(p.u.unlit, m.unlit ? 1.0f : 0.0f);
  if (&mesh != bound_.mesh) {
    glBindVertexArray(mesh.vao);
    bound_.mesh = &mesh;
  }
}

}  // namespace flume
