#include "desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop/GlUtil.h"
#include "platform/Log.h"

namespace flume {

namespace {

const char* kUiVs = R"(layout(location = 0) in vec2 aPos;   // pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aTint;  // premultiplied
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vTint;
void main() {
  vUv = aUv;
  vTint = aTint;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A program for sprites and one for glyphs rather than one that picks per
// quad: a software rasteriser runs both sides of a branch, so every UI pixel
// would sample both textures.
const char* kSpriteFs = R"(in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTex;  // premultiplied RGBA
out vec4 fragColor;
void main() { fragColor = vTint * texture(uTex, vUv); }
)";

const char* kGlyphFs = R"(in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTex;  // coverage in red
out vec4 fragColor;
void main() { fragColor = vTint * texture(uTex, vUv).r; }
)";

// Caps of DejaVu Sans stand 0.73 em high: centring them centres a label.
constexpr float kCapHeight = 0.73f;

// A label too large for its rectangle shrinks, down to this share of its size.
constexpr float kSmallestFit = 0.6f;
constexpr int kFitTries = 8;

struct Line {
  std::u32string text;
  float width = 0;  // canvas units
};

struct Word {
  std::u32string text;
  float width = 0;
};

// Greedy wrap of a paragraph's words at `width` (none when width <= 0):
// the index of each line's first word.
std::vector<size_t> Wrap(const std::vector<Word>& words, float space, float width) {
  std::vector<size_t> starts{0};
  float cur = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const bool first = i == starts.back();
    if (!first && width > 0 && cur + space + words[i].width > width) {
      starts.push_back(i);
      cur = words[i].width;
    } else {
      cur += (first ? 0 : space) + words[i].width;
    }
  }
  return starts;
}

// The narrowest width, at most `width`, that wraps the paragraph into as
// few lines as `width` does: the lines come out even, so no word is left
// alone on a last line when the others could take one of theirs.
float BalancedWidth(const std::vector<Word>& words, float space, float width) {
  const size_t lines = Wrap(words, space, width).size();
  if (lines < 2) return width;
  float lo = 0, hi = width;
  for (const Word& w : words) lo = std::max(lo, w.width);
  if (lo >= hi) return width;
  for (int i = 0; i < 16 && hi - lo > 0.5f; ++i) {
    const float mid = (lo + hi) * 0.5f;
    (Wrap(words, space, mid).size() <= lines ? hi : lo) = mid;
  }
  return hi;
}

struct Ink {
  Vec2 lo{0}, hi{0};
};

// Lays the text out at one font size.
std::vector<TextQuad> LayoutAt(FontAtlas& font, const Text& text, const std::u32string& all, float fontSize,
                               Vec2 box, float pixelScale, Ink& ink) {
  std::vector<TextQuad> quads;
  const int bucket = FontAtlas::BucketFor(fontSize * pixelScale);
  const float k = fontSize / static_cast<float>(bucket);  // canvas units per bucket pixel
  auto advanceOf = [&](char32_t c) {
    const GlyphInfo* g = font.Glyph(text.bold, bucket, c);
    return g ? g->advance * k : 0.0f;
  };
  const float space = advanceOf(U' ');
  // Break into paragraphs at '\n', then wrap each at word boundaries.
  std::vector<Line> lines;
  std::vector<Word> words(1);
  auto flushPara = [&] {
    const std::vector<size_t> starts = Wrap(words, space, BalancedWidth(words, space, box.x));
    for (size_t l = 0; l < starts.size(); ++l) {
      const size_t end = l + 1 < starts.size() ? starts[l + 1] : words.size();
      Line line;
      for (size_t i = starts[l]; i < end; ++i) {
        if (i > starts[l]) {
          line.text += U' ';
          line.width += space;
        }
        line.text += words[i].text;
        line.width += words[i].width;
      }
      lines.push_back(std::move(line));
    }
    words.assign(1, Word{});
  };
  for (char32_t c : all) {
    if (c == U'\n') {
      flushPara();
    } else if (c == U' ') {
      words.emplace_back();
    } else if (c != U'\r') {
      words.back().text += c;
      words.back().width += advanceOf(c);
    }
  }
  flushPara();

  const float lineH = font.LineHeight(text.bold, bucket) * k;
  const float firstBaseline = (lines.size() - 1) * lineH * 0.5f - kCapHeight * fontSize * 0.5f;
  const float inv = 1.0f / FontAtlas::kAtlasSize;
  ink = Ink{Vec2(1e9f), Vec2(-1e9f)};
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float pen = text.align == TextAlign::Left    ? -box.x * 0.5f
                : text.align == TextAlign::Right ? box.x * 0.5f - line.width
                                                 : -line.width * 0.5f;
    const float baseline = firstBaseline - li * lineH;
    for (char32_t c : line.text) {
      const GlyphInfo* gp = font.Glyph(text.bold, bucket, c);
      if (!gp) continue;
      const GlyphInfo g = *gp;
      if (g.w > 0 && g.h > 0) {
        TextQuad q;
        q.lo = Vec2(pen + g.bearingX * k, baseline + (g.bearingY - g.h) * k);
        q.hi = q.lo + Vec2(g.w * k, g.h * k);
        q.uvLo = Vec2(g.x * inv, (g.y + g.h) * inv);
        q.uvHi = Vec2((g.x + g.w) * inv, g.y * inv);
        quads.push_back(q);
        ink.lo = glm::min(ink.lo, q.lo);
        ink.hi = glm::max(ink.hi, q.hi);
      }
      pen += g.advance * k;
    }
  }
  return quads;
}

// How much smaller the ink must get to lie inside the box (1: it does).
float FitFactor(const Ink& ink, Vec2 box) {
  constexpr float kSlack = 0.5f;  // canvas units: rounding of glyph bitmaps
  float f = 1;
  for (int axis = 0; axis < 2; ++axis) {
    const float half = box[axis] * 0.5f;
    const float reach = std::max(-ink.lo[axis], ink.hi[axis]);
    if (half > 0 && reach > half + kSlack) f = std::min(f, half / reach);
  }
  return f;
}

bool OneColour(const ImageData& img) {
  for (size_t i = 4; i + 4 <= img.rgba.size(); i += 4)
    if (std::memcmp(&img.rgba[i], img.rgba.data(), 4) != 0) return false;
  return true;
}

}  // namespace

std::vector<TextQuad> LayoutText(FontAtlas& font, const Text& text, Vec2 box, float pixelScale) {
  if (!font.ready() || text.text.empty() || text.fontSize <= 0) return {};
  const std::u32string all = DecodeUtf8(text.text);
  // Wrapped evenly at the box's width; a label that still overflows its box
  // (a long word, more lines than the box is high) is set smaller until it fits.
  Ink ink;
  float size = text.fontSize;
  std::vector<TextQuad> quads = LayoutAt(font, text, all, size, box, pixelScale, ink);
  const float smallest = text.fontSize * kSmallestFit;
  for (int i = 0; i < kFitTries && size > smallest; ++i) {
    const float f = FitFactor(ink, box);
    if (f >= 1) break;
    // Fewer lines may do once smaller: step down rather than jump to the ratio.
    size = std::max(smallest, size * std::clamp(f, 0.9f, 0.98f));
    quads = LayoutAt(font, text, all, size, box, pixelScale, ink);
  }
  return quads;
}

UiRenderer::~UiRenderer() {
  for (auto& [name, s] : sprites_) glDeleteTextures(1, &s.tex);
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (const Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

bool UiRenderer::Init(std::string* error) {
  const char* fragments[] = {kSpriteFs, kGlyphFs};
  for (size_t i = 0; i < programs_.size(); ++i) {
    Program& p = programs_[i];
    p.id = gl::BuildProgram(kUiVs, fragments[i], error);
    if (!p.id) return false;
    p.screen = glGetUniformLocation(p.id, "uScreen");
    p.tex = glGetUniformLocation(p.id, "uTex");
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);

  std::string fontError;
  fontReady_ = font_.Init(&fontError);
  if (!fontReady_) Diagnostic("texts will not be drawn: " + fontError);
  glGenTextures(1, &fontTex_);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

const UiRenderer::SpriteTex& UiRenderer::SpriteFor(const AssetRegistry& assets, const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  ImageData img = assets.Sprite(name);
  if (img.empty()) img = ImageData{1, 1, {255, 255, 255, 255}, 0, 0, false};  // no sprites registered
  // Premultiplied, so that filtering at the edges does not darken them.
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    const unsigned a = img.rgba[i + 3];
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = static_cast<uint8_t>((img.rgba[i + k] * a + 127) / 255);
  }
  SpriteTex s;
  // A picture of one colour samples the same with any filter and level; made
  // without mipmaps, it draws with the shader the other single-level sprites
  // use, and the driver makes one variant fewer on the screen that shows it.
  const bool mipmaps = img.border == 0 && !OneColour(img);
  s.tex = gl::UploadRgba(img.width, img.height, img.rgba.data(), mipmaps, false);
  s.w = img.width;
  s.h = img.height;
  s.border = img.border;
  s.borderCanvas = img.borderCanvas;
  return sprites_.emplace(name, s).first->second;
}

void UiRenderer::Bind(Source source, GLuint tex) {
  if (source == batchSource_ && tex == batchTex_) return;
  Flush();
  batchSource_ = source;
  batchTex_ = tex;
}

void UiRenderer::Flush() {
  if (batch_.empty()) return;
  const Program& p = programs_[static_cast<size_t>(batchSource_)];
  if (p.id != usedProgram_) {
    glUseProgram(p.id);
    usedProgram_ = p.id;
  }
  glBindTexture(GL_TEXTURE_2D, batchTex_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  if (stats_) ++stats_->drawCalls;
  batch_.clear();
}

void UiRenderer::Quad(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Vec4 tint) {
  auto px = [&](Vec2 p) {
    const glm::vec3 c = m * glm::vec3(p, 1);
    return origin_ + fit_ * Vec2(c);
  };
  const Vec2 a = px(lo), b = px(Vec2(hi.x, lo.y)), c = px(hi), d = px(Vec2(lo.x, hi.y));
  const Vertex va{a.x, a.y, uvLo.x, uvLo.y, tint.x, tint.y, tint.z, tint.w};
  const Vertex vb{b.x, b.y, uvHi.x, uvLo.y, tint.x, tint.y, tint.z, tint.w};
  const Vertex vc{c.x, c.y, uvHi.x, uvHi.y, tint.x, tint.y, tint.z, tint.w};
  const Vertex vd{d.x, d.y, uvLo.x, uvHi.y, tint.x, tint.y, tint.z, tint.w};
  batch_.insert(batch_.end(), {va, vb, vc, va, vc, vd});
  if (stats_) ++stats_->quads;
}

void UiRenderer::DrawImage(const AssetRegistry& assets, const UiItem& item) {
  const SpriteTex& s = SpriteFor(assets, *item.sprite);
  Bind(Source::Sprite, s.tex);
  const glm::mat3& m = item.transform;
  const Vec2 size = item.size, half = size * 0.5f;
  if (s.border > 0 && s.borderCanvas > 0) {
    // Nine slices: corners keep their size, shrunk only when the element is smaller.
    const float b = std::min({s.borderCanvas, std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f});
    const float xs[4] = {-half.x, -half.x + b, half.x - b, half.x};
    const float ys[4] = {-half.y, -half.y + b, half.y - b, half.y};
    const float bu = static_cast<float>(s.border) / s.w, bv = static_cast<float>(s.border) / s.h;
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        Quad(m, Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]),
             item.tint);
      }
  } else {
    Quad(m, -half, half, Vec2(0), Vec2(1), item.tint);
  }
}

void UiRenderer::DrawText(const UiItem& item) {
  if (!fontReady_) return;
  const glm::mat3& m = item.transform;
  const float scale = std::sqrt(std::abs(m[0][0] * m[1][1] - m[0][1] * m[1][0]));
  const uint64_t gen = font_.generation();
  std::vector<TextQuad> quads = LayoutText(font_, *item.text, item.size, fit_ * scale);
  // Glyphs added to a full atlas start it afresh: lay out again in the new one.
  if (font_.generation() != gen) quads = LayoutText(font_, *item.text, item.size, fit_ * scale);
  if (font_.dirty()) {
    Flush();
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, GL_RED,
                    GL_UNSIGNED_BYTE, font_.pixels().data());
    font_.MarkUploaded();
  }
  Bind(Source::Glyphs, fontTex_);
  for (const TextQuad& q : quads) Quad(m, q.lo, q.hi, q.uvLo, q.uvHi, item.tint);
  if (stats_) ++stats_->textLabels;
}

void UiRenderer::Render(const DrawList& list, const AssetRegistry& assets, int width, int height, UiStats& stats) {
  stats = {};
  if (list.ui.empty()) return;
  stats_ = &stats;
  fit_ = std::min(width / kCanvasWidth, height / kCanvasHeight);
  origin_ = Vec2(width, height) * 0.5f;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Program& p : programs_) {
    glUseProgram(p.id);
    glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(p.tex, 0);
  }
  usedProgram_ = programs_.back().id;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  batchTex_ = 0;
  for (const UiItem& item : list.ui) {
    if (item.kind == UiItem::Kind::Image) DrawImage(assets, item);
    else DrawText(item);
  }
  Flush();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  stats_ = nullptr;
}

}  // namespace flume
