#pragma once
// The UI pass: the draw list's UI items drawn over the 3D view, the 1080 x
// 1920 reference canvas fitted inside the window and centred, just as touches
// are mapped onto it. Images draw their
// procedural sprite (nine-sliced where it has a border) tinted by their
// colour; texts are laid out in their rectangle (wrapped at its width, lines
// centred vertically) with the FreeType atlas. The keyboard focus is a ring
// drawn over its button.

#include "desktop/GlUtil.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "desktop/Font.h"
#include "platform/Assets.h"
#include "platform/DrawList.h"

namespace flume {

struct UiStats {
  int drawCalls = 0;
  int quads = 0;
  int textLabels = 0;
};

// One laid-out glyph quad, in canvas units relative to the text's centre.
struct TextQuad {
  Vec2 lo, hi;        // corners (lo: bottom-left)
  Vec2 uvLo, uvHi;    // atlas coordinates (0..1), uvLo at lo
};

// Lays `text` out in a box of `box` canvas units, glyphs rendered at
// `pixelScale` pixels per canvas unit; returns the quads (canvas units, centre
// origin, y up). Public for tests.
std::vector<TextQuad> LayoutText(FontAtlas& font, const Text& text, Vec2 box, float pixelScale);

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL context; the font may fail (texts are then skipped,
  // with one diagnostic) but the shaders must not.
  bool Init(std::string* error);
  // Sprites come from `assets`, made once each by name.
  void Render(const DrawList& list, const AssetRegistry& assets, int width, int height, UiStats& stats);

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;  // premultiplied tint
  };
  // What a batch samples: a sprite's RGBA or the font atlas's coverage.
  enum class Source { Sprite, Glyphs };
  struct SpriteTex {
    GLuint tex = 0;
    int w = 0, h = 0, border = 0;
    float borderCanvas = 0;
  };
  const SpriteTex& SpriteFor(const AssetRegistry& assets, const std::string& name);
  void DrawImage(const AssetRegistry& assets, const UiItem& item);
  void DrawText(const UiItem& item);
  void Quad(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Vec4 tint);
  // Quads from here on sample `tex` as `source`; a change draws the batch so far.
  void Bind(Source source, GLuint tex);
  void Flush();

  struct Program {
    GLuint id = 0;
    GLint screen = -1, tex = -1;
  };
  std::array<Program, 2> programs_{};  // by Source
  GLuint usedProgram_ = 0;
  GLuint vao_ = 0, vbo_ = 0, fontTex_ = 0;
  std::map<std::string, SpriteTex, std::less<>> sprites_;
  FontAtlas font_;
  bool fontReady_ = false;
  std::vector<Vertex> batch_;
  Source batchSource_ = Source::Sprite;
  GLuint batchTex_ = 0;
  float fit_ = 1;  // pixels per canvas unit
  Vec2 origin_{0};
  UiStats* stats_ = nullptr;
};

}  // namespace flume
