#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop/GlUtil.h"

namespace flume {

namespace {

// Lighting and fog are worked out per vertex: the meshes are low-poly with
// smooth-enough normals, and a software rasteriser spends its time per pixel.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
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
out vec4 vTint;             // vertex colour x light on the surface (1 when unlit)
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
  vTint = vec4(aColor.rgb * mix(lit, vec3(1.0), uUnlit), aColor.a);
  vFog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  vUv = aUv * uTexScale + uTexOffset;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec2 vUv;
in vec4 vTint;
in float vFog;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vTint * texture(uTex, vUv);
  fragColor = vec4(mix(base.rgb, uFogColor, vFog), base.a);
}
)";

// The sky: a dome of directions round the camera, drawn at the far plane
// behind everything; its gradient is worked out per vertex (by elevation),
// so a pixel of sky costs no more than an interpolated colour.
const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec3 aDir;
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

const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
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

uint8_t Unorm(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

}  // namespace

SceneRenderer::~SceneRenderer() {
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool SceneRenderer::Init(std::string* error) {
  meshProgram_ = gl::BuildProgram(kMeshVs, kMeshFs, error);
  if (!meshProgram_) return false;
  skyProgram_ = gl::BuildProgram(kSkyVs, kSkyFs, error);
  if (!skyProgram_) return false;
  auto U = [&](const char* n) { return glGetUniformLocation(meshProgram_, n); };
  u_ = {U("uModel"),    U("uViewProj"),  U("uNormalMat"), U("uColor"),    -1,
        U("uTex"),      U("uTexScale"),  U("uTexOffset"), U("uLightDir"), U("uLightColor"),
        U("uAmbient"),  U("uEmission"),  U("uUnlit"),     U("uCamPos"),   U("uFogColor"),
        U("uFog"),      -1};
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
  return true;
}

const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    // The same address may belong to a new mesh once the old one is gone.
    if (!it->second.source.expired() && it->second.source.lock() == mesh) return &it->second;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
  }
  const Mesh& m = *mesh;
  if (m.positions.empty() || m.indices.empty()) return nullptr;
  std::vector<Vertex> verts(m.positions.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    Vertex& v = verts[i];
    std::memcpy(v.pos, &m.positions[i], sizeof v.pos);
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    std::memcpy(v.normal, &n, sizeof v.normal);
    const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    std::memcpy(v.uv, &uv, sizeof v.uv);
    const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1);
    v.color[0] = Unorm(c.x);
    v.color[1] = Unorm(c.y);
    v.color[2] = Unorm(c.z);
    v.color[3] = Unorm(c.w);
  }
  // Indices past the vertex array would read out of bounds: drop such triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    if (m.indices[i] >= verts.size() || m.indices[i + 1] >= verts.size() || m.indices[i + 2] >= verts.size())
      continue;
    idx.insert(idx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
  }
  GpuMesh g;
  g.source = mesh;
  Vec3 lo(m.positions[0]), hi(m.positions[0]);
  for (const Vec3& p : m.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  g.center = (lo + hi) * 0.5f;
  for (const Vec3& p : m.positions) g.radius = std::max(g.radius, glm::length(p - g.center));
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
  auto [pos, inserted] = meshes_.emplace(mesh.get(), std::move(g));
  return &pos->second;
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
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::Collect(GameObject& obj, const Mat4& view) {
  if (!obj.activeInHierarchy() || obj.destroyRequested()) return;
  for (const auto& c : obj.components()) {
    Component* comp = c.get();
    if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
      if (!r->enabled || !r->mesh) continue;
      const GpuMesh* g = MeshFor(r->mesh);
      if (!g || g->indexCount == 0) continue;
      const Mat4& model = obj.transform().localToWorld();
      // Skip what lies wholly outside the view.
      const Vec3 centre = Vec3(model * Vec4(g->center, 1));
      const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                    glm::length(Vec3(model[2]))});
      const float radius = g->radius * scale;
      bool outside = false;
      for (const Vec4& plane : frustum_)
        if (glm::dot(Vec3(plane), centre) + plane.w < -radius) {
          outside = true;
          break;
        }
      const float depth = (view * Vec4(centre, 1)).z;
      // Far-off coins, rocks and fronds that would cover less than a pixel
      // cost the software renderer their triangles and show nothing.
      if (!outside && depth > radius && radius * pixelsPerUnitAtDepthOne_ < 0.75f * depth)
        outside = true;
      if (outside) {
        ++culled_;
        continue;
      }
      for (const Material& m : r->materials) {
        if (m.color.w <= 0.001f && m.transparent) continue;
        (m.transparent ? transparent_ : opaque_).push_back(Draw{&m, g, model, depth});
      }
    } else if (auto* l = dynamic_cast<DirectionalLight*>(comp)) {
      lights_.push_back(l);
    }
  }
  for (GameObject* ch : obj.children()) Collect(*ch, view);
}

void SceneRenderer::DrawSky(const Mat4& viewRotProj, const RenderEnvironment& env) {
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(sky_.viewRotProj, 1, GL_FALSE, &viewRotProj[0][0]);
  glUniform3fv(sky_.top, 1, &env.skyTop[0]);
  glUniform3fv(sky_.horizon, 1, &env.skyHorizon[0]);
  glUniform3fv(sky_.fogColor, 1, &env.fogColor[0]);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::Render(Engine& engine, int width, int height, RenderStats& stats) {
  stats = {};
  glViewport(0, 0, width, height);
  const RenderEnvironment& env = engine.environment();
  glClearColor(env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z, 1);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera* cam = Camera::main();
  if (!cam) {
    // No main camera: the first active camera of the scene, if any.
    std::vector<GameObject*> stack(engine.roots().rbegin(), engine.roots().rend());
    while (!stack.empty() && !cam) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      cam = o->GetComponent<Camera>();
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
  }
  if (!cam || width <= 0 || height <= 0) return;  // nothing to see: the UI alone

  const Transform& ct = cam->gameObject().transform();
  const Vec3 camPos = ct.position();
  const Mat4 camWorld = glm::translate(Mat4(1), camPos) * glm::mat4_cast(ct.rotation());
  const Mat4 view = glm::inverse(camWorld);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), aspect,
                                         std::max(cam->nearClip, 0.001f), cam->farClip);
  const Mat4 viewProj = proj * view;

  // The view's six planes (normals pointing inwards), from the combined matrix.
  const glm::mat4 t = glm::transpose(viewProj);
  frustum_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : frustum_) p /= glm::length(Vec3(p));
  pixelsPerUnitAtDepthOne_ =
      static_cast<float>(height) / (2 * std::tan(glm::radians(cam->fieldOfView) / 2));
  culled_ = 0;

  opaque_.clear();
  transparent_.clear();
  lights_.clear();
  for (GameObject* r : engine.roots()) Collect(*r, view);
  if (++frames_ % 120 == 0) SweepMeshes();

  Vec3 lightDir = glm::normalize(Vec3(0.3f, -1, 0.5f));
  Vec3 lightColor(1);
  if (!lights_.empty()) {
    const DirectionalLight* l = lights_.front();
    lightDir = glm::normalize(l->gameObject().transform().forward());
    lightColor = l->color * l->intensity;
  }

  glUseProgram(meshProgram_);
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform3fv(u_.lightDir, 1, &lightDir[0]);
  glUniform3fv(u_.lightColor, 1, &lightColor[0]);
  glUniform3fv(u_.ambient, 1, &env.ambient[0]);
  glUniform3fv(u_.camPos, 1, &camPos[0]);
  glUniform3fv(u_.fogColor, 1, &env.fogColor[0]);
  glUniform2f(u_.fog, env.fogStart, env.fogEnd);
  glUniform1i(u_.tex, 0);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  // Opaque draws by queue, then near to far, so that hidden pixels fail the
  // depth test before they are shaded.
  std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    return a.depth < b.depth;
  });
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Draw& a, const Draw& b) { return a.depth > b.depth; });

  const std::string* boundTexName = nullptr;
  const GpuMesh* boundMesh = nullptr;
  GLenum frontFace = 0;
  auto draw = [&](const Draw& d) {
    const Material& m = *d.material;
    if (!boundTexName || *boundTexName != m.texture) {
      glBindTexture(GL_TEXTURE_2D, m.texture.empty() ? whiteTex_ : TextureFor(engine.assets(), m.texture));
      boundTexName = &m.texture;
    }
    const glm::mat3 m3(d.model);
    // A mirrored transform turns the triangles' winding round.
    const GLenum ff = glm::determinant(m3) < 0 ? GL_CCW : GL_CW;
    if (ff != frontFace) {
      glFrontFace(ff);
      frontFace = ff;
    }
    const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, &d.model[0][0]);
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, &normalMat[0][0]);
    glUniform4fv(u_.color, 1, &m.color[0]);
    glUniform2fv(u_.texScale, 1, &m.textureScale[0]);
    const Vec2 offset = m.GetTextureOffset("_MainTex");
    glUniform2fv(u_.texOffset, 1, &offset[0]);
    glUniform1f(u_.emission, m.emission);
    glUniform1f(u_.unlit, m.unlit ? 1.0f : 0.0f);
    if (d.mesh != boundMesh) {
      glBindVertexArray(d.mesh->vao);
      boundMesh = d.mesh;
    }
    glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += d.mesh->indexCount / 3;
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Draw& d : opaque_) draw(d);

  // The sky fills only what the opaque scene left uncovered.
  glDisable(GL_CULL_FACE);
  DrawSky(proj * glm::mat4_cast(glm::inverse(ct.rotation())), env);
  glUseProgram(meshProgram_);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(boundMesh ? boundMesh->vao : 0);

  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Draw& d : transparent_) draw(d);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  stats.meshesUploaded = static_cast<int>(meshes_.size());
  stats.culled = culled_;
}

}  // namespace flume
