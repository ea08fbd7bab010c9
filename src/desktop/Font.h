#pragma once
// Glyphs for the UI's text: DejaVu Sans (regular and bold), found through
// fontconfig or, where there is none (browsers, phones) or it finds nothing,
// the copy embedded in the binary; rasterised with FreeType into one 8-bit atlas, a few pixel
// sizes at a time. Text asks for any size; glyphs come from the nearest
// larger cached size and are scaled down, which keeps them sharp.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace flume {

struct GlyphInfo {
  // In atlas pixels (origin top-left of the atlas).
  int x = 0, y = 0, w = 0, h = 0;
  // In pixels of the glyph's own size: pen to bitmap's left edge and from the
  // baseline up to its top edge, and the pen advance.
  float bearingX = 0, bearingY = 0, advance = 0;
};

enum class FontSource {
  SystemThenEmbedded,  // fontconfig first (desktop builds), then the embedded copy
  Embedded,
};

class FontAtlas {
 public:
  static constexpr int kAtlasSize = 1024;
  // What regularPath() and boldPath() say for the embedded faces.
  static constexpr const char* kEmbeddedRegularName = "(embedded) DejaVuSans.ttf";
  static constexpr const char* kEmbeddedBoldName = "(embedded) DejaVuSans-Bold.ttf";

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Finds and opens the fonts; false with *error when none can be had.
  bool Init(std::string* error, FontSource source = FontSource::SystemThenEmbedded);
  bool ready() const { return regular_ != nullptr; }
  const std::string& regularPath() const { return regularPath_; }
  const std::string& boldPath() const { return boldPath_; }

  // The cached size used for text of `pixels` pixels.
  static int BucketFor(float pixels);
  // A glyph of the bucket size; null for a glyph that cannot be rasterised.
  const GlyphInfo* Glyph(bool bold, int bucket, char32_t codepoint);
  // Line metrics at the bucket size.
  float Ascender(bool bold, int bucket);
  float LineHeight(bool bold, int bucket);

  // The atlas (kAtlasSize squared, one byte a pixel) and whether it changed
  // since the last MarkUploaded; a full atlas is cleared and refilled, which
  // bumps generation().
  const std::vector<uint8_t>& pixels() const { return atlas_; }
  bool dirty() const { return dirty_; }
  void MarkUploaded() { dirty_ = false; }
  uint64_t generation() const { return generation_; }

 private:
  struct Face;
  Face* FaceFor(bool bold);
  void SetSize(Face* f, int bucket);
  void Clear();

  void* library_ = nullptr;  // FT_Library
  Face* regular_ = nullptr;
  Face* bold_ = nullptr;
  std::string regularPath_, boldPath_;
  std::map<uint64_t, GlyphInfo> glyphs_;  // (bold, bucket, codepoint) -> glyph
  std::vector<uint8_t> atlas_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool dirty_ = true;
  uint64_t generation_ = 0;
};

// Decodes UTF-8 into code points; a bad byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace flume
