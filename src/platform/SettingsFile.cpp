/*
 * Reads and replaces a JSON file of integer settings, whatever the size or shape of what is found
 * there. Source feeds bytes from a descriptor or from memory to Parser, which checks them as
 * strict JSON, keeps top-level 32-bit integers within the limits and only counts the other
 * members. A parse error yields a Bad result without values, so a caller never sees half a file.
 * Replace writes a temporary file beside the target and renames it over; MoveAside renames a file
 * that must be kept, and RemoveStaleTemporaries clears temporaries left behind.
 */
#include "platform/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

namespace flume::settings_file {

namespace fs = std::filesystem;

namespace {

// Caps the names kept for reporting, so a file full of unsuitable values cannot fill memory;
// notIntCount still counts every one.
constexpr size_t kReportedNotInts = 8;

// Bytes from memory or from a file descriptor, read in blocks.
class Source {
 public:
  // The text is not copied and must outlive the Source. With fd_ left at -1, Refill ends the input
  // when the text is used up.
  explicit Source(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
  // The descriptor is borrowed: whoever opened it closes it. p_ and end_ start out equal (both
  // null), so the first Peek fills the buffer.
  explicit Source(int fd) : fd_(fd), buf_(64 * 1024) {}

  // Returns the next byte without consuming it, or -1 at the end or after a read error. The cast
  // keeps byte 0xFF at 255, distinct from that -1.
  int Peek() {
    if (p_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*p_);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) {
      ++p_;
      ++offset_;
    }
    return c;
  }
  size_t offset() const { return offset_; }
  const std::string& readError() const { return readError_; }

 private:
  // Called only when the buffer is used up, since it overwrites the block. End of file and a
  // failed read both set fd_ to -1, so every later call fails at once; only readError_ tells the
  // two apart.
  bool Refill() {
    if (fd_ < 0) return false;
    for (;;) {
      const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
      if (n > 0) {
        p_ = buf_.data();
        end_ = p_ + n;
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readError_ = std::strerror(errno);
      fd_ = -1;
      return false;
    }
  }

  // When reading a descriptor, these point into buf_, so a copied Source would still refer to the
  // first one's buffer; Parser holds it by reference.
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  int fd_ = -1;
  std::vector<char> buf_;
  // Bytes consumed so far, peeked ones excluded; error messages give it as the position.
  size_t offset_ = 0;
  std::string readError_;
};

// Expects a code point up to 0x10FFFF that is not a surrogate, which Escape ensures. Each
// continuation byte carries six bits: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Strict JSON, as the writer produces it, read one byte at a time so that
// nothing but the kept keys is ever held in memory.
class Parser {
 public:
  Parser(Source& in, const KeySet& declared, const Limits& limits)
      : in_(in), declared_(declared), limits_(limits) {}

  // May run once per Parser, as it consumes the input and moves result_ out. An empty file fails
  // at the opening brace and is therefore Bad, not Missing.
  ReadResult Run() {
    if (in_.Peek() == 0xEF) {  // a byte-order mark, as some editors write
      in_.Get();
      if (in_.Get() != 0xBB || in_.Get() != 0xBF) return Fail("a broken byte-order mark");
    }
    Space();
    if (in_.Get() != '{') return Fail("not a JSON object");
    Space();
    if (in_.Peek() == '}') {
      in_.Get();
    } else {
      for (;;) {
        if (!Member()) return Bad();
        Space();
        const int c = in_.Get();
        if (c == '}') break;
        if (c != ',') return Fail("expected ',' or '}'");
        // Member must come next, so a trailing comma as in {"a":1,} fails on the missing quote.
        Space();
      }
    }
    Space();
    if (in_.Peek() >= 0) return Fail("text after the object");
    // A failed read looks like the end of input to Peek, so even a complete object is accepted
    // only after this check.
    if (!in_.readError().empty()) return Fail("read error: " + in_.readError());
    result_.status = ReadResult::Status::Read;
    return std::move(result_);
  }

 private:
  // One top-level key and its value: kept, or counted as ignored or dropped.
  bool Member() {
    std::string key;
    bool tooLong = false;
    if (!String(&key, &tooLong)) return false;
    Space();
    if (in_.Get() != ':') return Error("expected ':'");
    Space();
    const int c = in_.Peek();
    bool isInt = false;
    int64_t v = 0;
    if (c == '-' || (c >= '0' && c <= '9')) {
      if (!Number(&isInt, &v)) return false;
    } else if (!SkipValue()) {
      return false;
    }
    // Number saturates instead of overflowing, so this comparison is valid for any count of
    // digits. 2147483647 fits; 2147483648 is reported as not an integer of the right size.
    const bool fits = isInt && v >= std::numeric_limits<int32_t>::min() &&
                      v <= std::numeric_limits<int32_t>::max();
    // A key that was cut short could equal another, complete key, so it must not erase that one's
    // value.
    if (!fits) {
      // The last value of a repeated key counts, as in any JSON reader.
      if (!tooLong) result_.values.erase(key);
      if (result_.notInts.size() < kReportedNotInts) result_.notInts.push_back(key);
      ++result_.notIntCount;
      return true;
    }
    if (tooLong) {
      // Declared keys are always admitted and use up none of the maxOtherKeys places. A key
      // already in the map is overwritten even when those places are full, so its last value wins.
      ++result_.droppedOtherKeys;
    } else if (declared_.count(key) || result_.values.count(key)) {
      result_.values[key] = static_cast<int32_t>(v);
    } else if (otherKeys_ < limits_.maxOtherKeys) {
      ++otherKeys_;
      result_.values[key] = static_cast<int32_t>(v);
    } else {
      ++result_.droppedOtherKeys;
    }
    return true;
  }

  void Space() {
    for (int c = in_.Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = in_.Peek()) in_.Get();
  }

  // A string after its opening quote is peeked; `out` (when given) gets at
  // most maxKeyBytes of it and `tooLong` says whether there was more.
  bool String(std::string* out, bool* tooLong) {
    // The opening quote is consumed here; callers may come without having peeked at it, as
    // KeyAndColon does.
    if (in_.Get() != '"') return Error("expected a string");
    std::string scratch;
    for (;;) {
      const int c = in_.Get();
      if (c < 0) return Error("unterminated string");
      if (c == '"') break;
      if (c < 0x20) return Error("a control character in a string");
      scratch.clear();
      if (c == '\\') {
        if (!Escape(scratch)) return false;
      } else if (c < 0x80) {
        scratch += static_cast<char>(c);
      } else if (!Utf8Tail(c, scratch)) {
        return Error("ill-formed UTF-8");
      }
      // With no `out` the string is only checked, and `tooLong` may then be null as well.
      if (!out) continue;
      // Compares whole characters, not bytes, so a kept key never ends inside a UTF-8 sequence.
      // Reading goes on past the limit, because the closing quote still has to be found.
      if (out->size() + scratch.size() > limits_.maxKeyBytes)
        *tooLong = true;
      else
        *out += scratch;
    }
    return true;
  }

  // Reads exactly four hex digits, the first being the most significant: "20AC" gives 0x20AC.
  bool Hex4(uint32_t* cp) {
    *cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = in_.Get();
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return Error("a bad \\u escape");
      *cp = *cp * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }

  bool Escape(std::string& out) {
    const int c = in_.Get();
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return Error("a bad escape");
    }
    uint32_t cp = 0;
    if (!Hex4(&cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return Error("a lone low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      uint32_t low = 0;
      if (in_.Get() != '\\' || in_.Get() != 'u' || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF)
        return Error("a high surrogate without its low half");
      // Each half supplies ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, cp);
    return true;
  }

  // The rest of a multi-byte UTF-8 sequence whose lead byte was read.
  bool Utf8Tail(int lead, std::string& out) {
    int more = 0;
    // The narrowed ranges refuse overlong forms (after E0 and F0), surrogates (after ED) and code
    // points above 0x10FFFF (after F4). Leads C0, C1 and F5 upwards match no branch.
    int lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    out += static_cast<char>(lead);
    for (int i = 0; i < more; ++i) {
      const int c = in_.Get();
      // The end of input arrives as -1, which is below either lower bound, so a truncated sequence
      // is refused too.
      if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return false;
      out += static_cast<char>(c);
    }
    return true;
  }

  // A JSON number; `isInt` when it has neither fraction nor exponent, with
  // its value in `v` (saturated far outside the 32-bit range).
  bool Number(bool* isInt, int64_t* v) {
    bool negative = false;
    if (in_.Peek() == '-') {
      in_.Get();
      negative = true;
    }
    int c = in_.Get();
    if (c < '0' || c > '9') return Error("a bad number");
    int64_t magnitude = c - '0';
    // Once the magnitude reaches 2^40 further digits are read but not added. The last step leaves
    // it below about 1.1e13, which int64_t holds and which is still far outside 32 bits.
    constexpr int64_t kSaturate = int64_t{1} << 40;
    // After a leading zero no more digits are taken, so in "01" the 1 is left over and the caller
    // rejects it as a missing comma or bracket.
    if (c != '0') {
      while ((c = in_.Peek()) >= '0' && c <= '9') {
        in_.Get();
        if (magnitude < kSaturate) magnitude = magnitude * 10 + (c - '0');
      }
    }
    *isInt = true;
    if (in_.Peek() == '.') {
      in_.Get();
      *isInt = false;
      if (!Digits()) return false;
    }
    if (in_.Peek() == 'e' || in_.Peek() == 'E') {
      in_.Get();
      *isInt = false;
      if (in_.Peek() == '+' || in_.Peek() == '-') in_.Get();
      if (!Digits()) return false;
    }
    *v = negative ? -magnitude : magnitude;
    return true;
  }

  // At least one digit is required, so "1." and "1e" are errors.
  bool Digits() {
    int c = in_.Get();
    if (c < '0' || c > '9') return Error("a bad number");
    while ((c = in_.Peek()) >= '0' && c <= '9') in_.Get();
    return true;
  }

  // What follows the word is left to the caller: in "nullx" the x fails as a missing separator.
  bool Literal(const char* word) {
    for (const char* w = word; *w; ++w)
      if (in_.Get() != *w) return Error("an unknown word");
    return true;
  }

  bool Scalar() {
    const int c = in_.Peek();
    if (c == '"') return String(nullptr, nullptr);
    if (c == 't') return Literal("true");
    if (c == 'f') return Literal("false");
    if (c == 'n') return Literal("null");
    bool isInt = false;
    int64_t v = 0;
    if (c == '-' || (c >= '0' && c <= '9')) return Number(&isInt, &v);
    return Error("expected a value");
  }

  // Any value, nested ones included, checked and thrown away. Iterative, so
  // that a file of a million '[' cannot exhaust the stack.
  bool SkipValue() {
    // One byte per open level, innermost last. For {"a":[1,2]} it grows to "}]", the ] and } then
    // pop it empty, and the value is complete.
    std::vector<char> open;  // the closers still expected
    for (;;) {
      Space();
      const int c = in_.Peek();
      bool closedAtOnce = false;
      if (c == '{' || c == '[') {
        in_.Get();
        if (open.size() >= limits_.maxDepth) return Error("values nested too deep");
        const char closer = c == '{' ? '}' : ']';
        Space();
        // An empty container is never pushed; it goes straight to the closing loop below, as a
        // scalar does.
        if (in_.Peek() == closer) {
          in_.Get();
          closedAtOnce = true;
        } else {
          open.push_back(closer);
          if (closer == '}' && !KeyAndColon()) return false;
          continue;
        }
      }
      if (!closedAtOnce && !Scalar()) return false;
      // After a value: close what ends here, or go on to the next one.
      for (;;) {
        if (open.empty()) return true;
        Space();
        const int d = in_.Get();
        if (d == open.back()) {
          open.pop_back();
          continue;
        }
        if (d != ',') return Error("expected ',' or a closing bracket");
        // Inside an object the comma must be followed by another key, inside an array by a value;
        // leaving this loop then reads that value.
        if (open.back() == '}' && !KeyAndColon()) return false;
        break;
      }
    }
  }

  bool KeyAndColon() {
    Space();
    if (!String(nullptr, nullptr)) return false;
    Space();
    return in_.Get() == ':' || Error("expected ':'");
  }

  // Keeps the first problem, which is the most precise: after Hex4 reports a bad escape, the
  // surrogate message from Escape is ignored. A read error takes the place of the syntax message,
  // since the text merely stopped early. Returns false so callers can return it directly.
  bool Error(const std::string& what) {
    if (problem_.empty())
      problem_ = in_.readError().empty() ? what + " at byte " + std::to_string(in_.offset())
                                         : "read error: " + in_.readError();
    return false;
  }
  ReadResult Fail(const std::string& what) {
    Error(what);
    return Bad();
  }
  // Builds a fresh result, so values gathered before the error are not passed on.
  ReadResult Bad() {
    ReadResult r;
    r.status = ReadResult::Status::Bad;
    r.problem = problem_;
    return r;
  }

  // These three are references and must outlive the parser; Parse and Read use it up within one
  // expression.
  Source& in_;
  const KeySet& declared_;
  const Limits& limits_;
  ReadResult result_;
  size_t otherKeys_ = 0;
  std::string problem_;
};

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string RandomSuffix() {
  // Seeded once per process and then advanced, so repeated calls continue one sequence. A clash is
  // still possible and is handled by the retry in Replace.
  static std::mt19937_64 gen{std::random_device{}() ^
                             static_cast<uint64_t>(::getpid()) << 32 ^
                             static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(8, 'x');
  // sizeof counts the terminating null, so one is taken off to leave the 36 characters.
  for (char& c : s) c = kChars[gen() % (sizeof(kChars) - 1)];
  return s;
}

// write may accept only part of the data, so the loop drops what was taken and goes on; an
// interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// For base "settings.json" it accepts "settings.json.tmp" and "settings.json.tmp-ab12cd34", but
// neither "settings.json.tmpx" nor a bare "settings.json.tmp-".
bool IsTemporaryName(const std::string& name, const std::string& base) {
  const std::string stem = base + ".tmp";
  // "<file>.tmp" is the fixed name older versions wrote through.
  return name == stem || (name.size() > stem.size() + 1 && name.starts_with(stem + "-"));
}

}  // namespace

ReadResult Parse(std::string_view text, const KeySet& declared, const Limits& limits) {
  Source in(text);
  return Parser(in, declared, limits).Run();
}

ReadResult Read(const std::string& path, const KeySet& declared, const Limits& limits) {
  // Non-blocking, so that opening a pipe with no writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ReadResult r;
    // A file that does not exist is no failure: the result goes back as constructed, without a
    // problem text.
    if (errno == ENOENT) return r;
    r.status = ReadResult::Status::Bad;
    r.problem = std::strerror(errno);
    return r;
  }
  // Zeroed so that KindOf gets a defined mode when fstat fails. Checking the open descriptor
  // rather than the path ensures that the file examined is the one read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ReadResult r;
    r.status = ReadResult::Status::NotRegular;
    r.problem = KindOf(st.st_mode);
    ::close(fd);
    return r;
  }
  Source in(fd);
  ReadResult r = Parser(in, declared, limits).Run();
  ::close(fd);
  return r;
}

bool Replace(const std::string& path, std::string_view contents, std::string* error) {
  // Reads errno, so it has to run before any other system call that could change it; that is why
  // the callers below unlink only afterwards.
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::string tmp;
  int fd = -1;
  // Only a name already in use leads to another attempt; any other error, such as a missing
  // directory, would recur and is returned at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = path + ".tmp-" + RandomSuffix();
    // Exclusive: a file or link planted under that name makes it fail
    // instead of being written through.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail("cannot create \"" + tmp + "\"");
  }
  if (fd < 0) return fail("cannot create a temporary file beside \"" + path + "\"");
  const bool written = WriteAll(fd, contents);
  const int savedErrno = errno;
  // close can report a write error that was delayed, so it counts as a failed write. If the write
  // itself failed, its errno is restored, as close may have changed it.
  if (::close(fd) != 0 || !written) {
    if (!written) errno = savedErrno;
    const bool ok = fail("cannot write \"" + tmp + "\"");
    ::unlink(tmp.c_str());
    return ok;
  }
  // Up to here the old file is untouched. The temporary lies in the same directory, which lets
  // rename swap it in as one step.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const bool ok = fail("cannot replace \"" + path + "\"");
    ::unlink(tmp.c_str());
    return ok;
  }
  return true;
}

// Returns the new name, or an empty string when the file could not be moved. Names look like
// "settings.json.corrupt-<seconds>", with "-1", "-2" and so on added when that is taken.
std::string MoveAside(const std::string& path, std::string_view tag) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string base = path + "." + std::string(tag) + "-" + std::to_string(stamp);
  for (int n = 0; n < 1000; ++n) {
    const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
    // A hard link never replaces an existing name; the rename below is the
    // way for file systems without them.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      ::unlink(path.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    std::error_code ec;
    // rename would overwrite an existing file, so it is tried only when nothing has that name, not
    // even a dangling link. A status that cannot be determined also moves on to the next number.
    if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return {};
  }
  return {};
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& path) {
  std::vector<std::string> removed;
  const fs::path p(path);
  // A bare file name has no parent path, and an empty directory name could not be opened.
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string base = p.filename().string();
  std::error_code ec;
  // A directory that is missing or cannot be read sets ec, which ends the loop without an error to
  // the caller.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name, base)) continue;
    // A link is removed itself, never followed; a directory is left alone.
    const auto type = it->symlink_status(ec).type();
    if (type != fs::file_type::regular && type != fs::file_type::symlink) continue;
    // Only files actually deleted are returned, so the caller's messages name nothing that is
    // still there.
    if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
  }
  return removed;
}

}  // namespace flume::settings_file
