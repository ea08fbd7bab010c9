/*
 * Renders glyphs on demand into one square atlas with a byte per pixel, and decodes UTF-8 into the
 * code points they are asked for by. Init must succeed first: it opens a regular face and, where
 * one is found, a bold one. Glyph then answers from a map, or rasterises the bitmap and packs it
 * in rows, left to right and top to bottom. Metrics and glyph calls share the faces, so each sets
 * its pixel size before reading. When the atlas is full, everything cached is dropped and the
 * generation goes up.
 */
#include "desktop/Font.h"

// Browsers and phones have no fontconfig: they use the embedded font alone.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#define FLUME_FONTCONFIG 0
#else
#define FLUME_FONTCONFIG 1
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "desktop/EmbeddedFont.h"
#include "platform/Log.h"

namespace flume {

// The pixel size last set on the face, 0 before the first, lets SetSize skip a repeated request.
struct FontAtlas::Face {
  FT_Face face = nullptr;
  int size = 0;
};

namespace {

#if FLUME_FONTCONFIG
// Fontconfig answers with its nearest font even when nothing really fits, so a bold request also
// checks the weight and yields an empty path for a lighter font. The file name belongs to the
// matched pattern and is copied before that is destroyed.
std::string Match(FcConfig* config, const char* pattern, bool wantBold) {
  if (!config) return {};
  std::string path;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* font = FcFontMatch(config, pat, &result)) {
    FcChar8* file = nullptr;
    int weight = 0;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file &&
        (!wantBold || weight >= FC_WEIGHT_BOLD))
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pat);
  return path;
}
#endif

// Must stay in ascending order: BucketFor takes the first entry that is large enough. 23 pixels
// gives 26, while 300 gives the last, 200, and has to be scaled up.
constexpr int kBuckets[] = {10, 14, 18, 22, 26, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 200};

}  // namespace

FontAtlas::FontAtlas() : atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {}

FontAtlas::~FontAtlas() {
  // Faces go before the library, which would free any still open and leave these pointers
  // dangling.
  for (Face* f : {regular_, bold_}) {
    if (!f) continue;
    if (f->face) FT_Done_Face(f->face);
    delete f;
  }
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontAtlas::Init(std::string* error, FontSource source) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    if (error) *error = "FreeType could not start";
    return false;
  }
  // Stored before any font is opened, so the destructor frees the library even when Init fails
  // further on.
  library_ = lib;
  auto open = [&](const std::string& path) -> Face* {
    if (path.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return nullptr;
    auto* f = new Face;
    f->face = face;
    return f;
  };
  auto openEmbedded = [&](bool bold) -> Face* {
    const std::span<const unsigned char> data = EmbeddedFont(bold);
    FT_Face face = nullptr;
    // FreeType reads the bytes in place: they live as long as the program.
    if (data.empty() ||
        FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0)
      return nullptr;
    auto* f = new Face;
    f->face = face;
    return f;
  };
#if FLUME_FONTCONFIG
  if (source == FontSource::SystemThenEmbedded) {
    // Loading the configuration and the font list is most of fontconfig's
    // time at a launch: once for every match.
    FcConfig* config = FcInitLoadConfigAndFonts();
    regularPath_ = Match(config, "DejaVu Sans:style=Book", false);
    boldPath_ = Match(config, "DejaVu Sans:style=Bold", true);
    if (regularPath_.empty()) regularPath_ = Match(config, "sans-serif", false);
    if (config) FcConfigDestroy(config);
    regular_ = open(regularPath_);
    bold_ = open(boldPath_);
  }
#else
  (void)source;
  (void)open;
#endif
  if (!regular_) {
    // Both faces from the same source, so that bold matches its regular.
    if (bold_) FT_Done_Face(bold_->face);
    delete bold_;
    regular_ = openEmbedded(false);
    bold_ = openEmbedded(true);
    regularPath_ = regular_ ? kEmbeddedRegularName : "";
    boldPath_ = bold_ ? kEmbeddedBoldName : "";
  }
  // Only the regular face is required; without a bold one FaceFor hands out the regular.
  if (!regular_) {
    if (error) *error = "no font: fontconfig found none and this build embeds none (install fonts-dejavu-core)";
    return false;
  }
  return true;
}

int FontAtlas::BucketFor(float pixels) {
  for (int b : kBuckets)
    if (b >= pixels) return b;
  return kBuckets[std::size(kBuckets) - 1];
}

FontAtlas::Face* FontAtlas::FaceFor(bool bold) { return bold && bold_ ? bold_ : regular_; }

void FontAtlas::SetSize(Face* f, int bucket) {
  if (f->size != bucket) {
    FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(bucket));
    f->size = bucket;
  }
}

float FontAtlas::Ascender(bool bold, int bucket) {
  Face* f = FaceFor(bold);
  if (!f) return 0;
  SetSize(f, bucket);
  // FreeType gives metrics in 64ths of a pixel: 1216 is 19 pixels.
  return f->face->size->metrics.ascender / 64.0f;
}

float FontAtlas::LineHeight(bool bold, int bucket) {
  Face* f = FaceFor(bold);
  if (!f) return static_cast<float>(bucket);
  SetSize(f, bucket);
  return f->face->size->metrics.height / 64.0f;
}

// Pointers and atlas positions from earlier Glyph calls are void after this; the generation tells
// holders so. The pen starts at 1 to keep an empty border.
void FontAtlas::Clear() {
  std::fill(atlas_.begin(), atlas_.end(), 0);
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
  dirty_ = true;
  ++generation_;
}

const GlyphInfo* FontAtlas::Glyph(bool bold, int bucket, char32_t cp) {
  Face* f = FaceFor(bold);
  if (!f) return nullptr;
  // With no bold face, bold and regular requests share one key and one copy in the atlas.
  const bool realBold = bold && bold_;
  // Code point in the low 32 bits, bucket from bit 32, bold at bit 48; buckets up to 200 stay well
  // below the bold bit.
  const uint64_t key = (static_cast<uint64_t>(realBold) << 48) | (static_cast<uint64_t>(bucket) << 32) | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  SetSize(f, bucket);
  if (FT_Load_Char(f->face, cp, FT_LOAD_RENDER) != 0) return nullptr;
  const FT_GlyphSlot g = f->face->glyph;
  const int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
  // Refuses what would not fit even an empty atlas, which also guarantees that the retry after
  // Clear ends.
  if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return nullptr;
  // One free pixel separates neighbours and rows. With the pen at 1000, a glyph 30 wide needs
  // 1031, so it opens a new row; after a row 20 high at y 1 that is y 22.
  if (penX_ + w + 1 > kAtlasSize) {
    penX_ = 1;
    penY_ += rowH_ + 1;
    rowH_ = 0;
  }
  if (penY_ + h + 1 > kAtlasSize) {
    // Full: start over; the glyphs in use come back as they are asked for.
    Clear();
    return Glyph(bold, bucket, cp);
  }
  // Source rows are a pitch apart, which can exceed the width. An empty bitmap, such as a space's,
  // copies nothing but still gets an entry for its advance.
  for (int y = 0; y < h; ++y)
    std::copy(g->bitmap.buffer + y * g->bitmap.pitch, g->bitmap.buffer + y * g->bitmap.pitch + w,
              atlas_.begin() + static_cast<size_t>(penY_ + y) * kAtlasSize + penX_);
  GlyphInfo info;
  info.x = penX_;
  info.y = penY_;
  info.w = w;
  info.h = h;
  info.bearingX = static_cast<float>(g->bitmap_left);
  info.bearingY = static_cast<float>(g->bitmap_top);
  info.advance = g->advance.x / 64.0f;
  penX_ += w + 1;
  rowH_ = std::max(rowH_, h);
  dirty_ = true;
  // Map entries do not move on insertion, so the pointer holds until the next Clear.
  return &glyphs_.emplace(key, info).first->second;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F, leaving 2; the next bytes
    // make it 0x82, then 0x20AC.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips the lead byte alone, so the bytes after it are tried afresh: E2 41 42 gives U+FFFD,
      // A, B.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace flume
