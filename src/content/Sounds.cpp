#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/ClipLengths.h"

namespace flume::sounds {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kBeat = 60.0 / 120.0;  // the music's tempo: 120 beats a minute; 16 s a round

// The clips the synthesiser knows; their lengths are the game's (ClipLengths),
// these only where the game gives none.
struct Known {
  const char* name;
  double fallbackSeconds;
  bool music;
};
constexpr Known kKnown[] = {
    {"coin", 0.25, false},      {"hit", 0.4, false},       {"splash", 0.9, false},
    {"crash", 1.0, false},      {"click", 0.12, false},    {"swoosh", 0.45, false},
    {"dialog_in", 0.4, false},  {"dialog_out", 0.4, false}, {"powerup", 0.7, false},
    {"menu_music", 32, true},   {"gameplay_music", 48, true}, {"countdown", 0.5, false},
    {"rider_loop", 2.0, true},
};

std::vector<ClipInfo> MakeClips() {
  int count = 0;
  const ClipLength* game = GameClips(&count);
  std::vector<ClipInfo> clips;
  for (const Known& k : kKnown) {
    double seconds = k.fallbackSeconds;
    for (int i = 0; i < count; ++i)
      if (std::string_view(game[i].clip) == k.name) seconds = game[i].seconds;
    clips.push_back({k.name, seconds, k.music});
  }
  return clips;
}

// Frequency of a MIDI note, from a table: the tunes ask for it per sample.
double Midi(int note) {
  static const std::vector<double> table = [] {
    std::vector<double> t(128);
    for (int n = 0; n < 128; ++n) t[static_cast<size_t>(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
    return t;
  }();
  return table[static_cast<size_t>(std::clamp(note, 0, 127))];
}

// A small deterministic noise source.
struct Noise {
  uint32_t s = 0x12345678u;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s & 0xFFFFFF) / float(0xFFFFFF) * 2 - 1;
  }
};

struct Buffer {
  int rate;
  std::vector<float> data;
  Buffer(int r, double seconds) : rate(r), data(static_cast<size_t>(std::lround(seconds * r)), 0.0f) {}
  size_t size() const { return data.size(); }
  double t(size_t i) const { return static_cast<double>(i) / rate; }
};

double Env(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Soft-square tone, a bright and friendly timbre.
double Tone(double phase) {
  return std::sin(phase) * 0.75 + std::sin(3 * phase) * 0.18 + std::sin(5 * phase) * 0.07;
}

void Coin(Buffer& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    const double f = t < 0.07 ? Midi(88) : Midi(95);
    b.data[i] = static_cast<float>(0.5 * Tone(kTau * f * t) * Env(t - (t < 0.07 ? 0 : 0.07), 0.003, 0.08));
  }
}

void Hit(Buffer& b) {
  Noise n;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    const double f = 140 * std::exp(-t * 6);
    b.data[i] = static_cast<float>((0.7 * std::sin(kTau * f * t) + 0.35 * n.Next()) * Env(t, 0.002, 0.07));
  }
}

void Splash(Buffer& b) {
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    const float cut = static_cast<float>(0.05 + 0.4 * std::exp(-t * 4));
    lp += cut * (n.Next() - lp);
    const double bubble = 0.2 * std::sin(kTau * (500 + 300 * std::sin(t * 40)) * t) * Env(t - 0.15, 0.01, 0.15);
    b.data[i] = static_cast<float>((0.8 * lp) * Env(t, 0.01, 0.28) + bubble);
  }
}

void Crash(Buffer& b) {
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    lp += 0.2f * (n.Next() - lp);
    const double thud = std::sin(kTau * 70 * std::exp(-t * 3) * t) * Env(t, 0.002, 0.2);
    b.data[i] = static_cast<float>(0.6 * thud + 0.7 * lp * Env(t, 0.002, 0.35));
  }
}

void Click(Buffer& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    b.data[i] = static_cast<float>(0.5 * std::sin(kTau * 1400 * t) * Env(t, 0.001, 0.015));
  }
}

void Swoosh(Buffer& b, double from, double to) {
  Noise n;
  float bp1 = 0, bp2 = 0;
  const double len = b.t(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i), x = t / len;
    const double f = from + (to - from) * x;
    const float g = static_cast<float>(std::min(1.0, kTau * f / b.rate));
    // Two one-pole stages: a rough band around f.
    bp1 += g * (n.Next() - bp1);
    bp2 += g * (bp1 - bp2);
    const double shape = std::sin(std::min(1.0, x) * kTau / 2);
    b.data[i] = static_cast<float>(1.6 * (bp1 - bp2) * shape);
  }
}

void Chirp(Buffer& b, int n0, int n1) {
  const double len = b.t(b.size());
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i), x = t / len;
    const double f = Midi(n0) * std::pow(Midi(n1) / Midi(n0), x);
    phase += kTau * f / b.rate;
    b.data[i] = static_cast<float>(0.35 * Tone(phase) * std::sin(std::min(1.0, x) * kTau / 2));
  }
}

void Powerup(Buffer& b) {
  const int notes[] = {72, 76, 79, 84, 88};
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    double v = 0;
    for (int k = 0; k < 5; ++k) {
      const double start = k * 0.09;
      if (t >= start) v += Tone(kTau * Midi(notes[k]) * (t - start)) * Env(t - start, 0.004, 0.12);
    }
    b.data[i] = static_cast<float>(0.3 * v);
  }
}

void Countdown(Buffer& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    b.data[i] = static_cast<float>(0.45 * Tone(kTau * Midi(81) * t) * Env(t, 0.003, 0.07));
  }
}

// The rushing water under the tube, loopable: filtered noise made a little
// longer than the clip, its overhang crossfaded into the start so the end
// runs on into the beginning; its level swells twice per loop.
void RiderLoop(Buffer& b) {
  Noise n;
  const size_t len = b.size(), fade = len / 8;
  std::vector<float> raw(len + fade);
  float lp = 0;
  for (float& r : raw) {
    lp += 0.08f * (n.Next() - lp);
    r = lp;
  }
  const double seconds = b.t(len);
  for (size_t i = 0; i < len; ++i) {
    float v = raw[i];
    if (i < fade) {
      const float w = static_cast<float>(i) / fade;
      v = raw[i] * w + raw[len + i] * (1 - w);
    }
    const double swell = 0.8 + 0.2 * std::sin(kTau * 2 * b.t(i) / seconds);
    b.data[i] = static_cast<float>(0.9 * v * swell);
  }
}

// A little tune: bass, arpeggio and a lead over a beat; four chords of eight
// beats each, 32 beats in all, so the clip loops exactly.
void Music(Buffer& b, bool gameplay) {
  const int menuChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int playChords[4][3] = {{62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {57, 61, 64}};
  const auto& chords = gameplay ? playChords : menuChords;
  const int leadMenu[16] = {76, 79, 81, 79, 72, 76, 77, 76, 72, 74, 76, 72, 74, 71, 74, 79};
  const int leadPlay[16] = {74, 77, 81, 77, 70, 74, 77, 82, 79, 76, 72, 76, 73, 76, 81, 76};
  const int* lead = gameplay ? leadPlay : leadMenu;
  const double eighth = kBeat / 2;
  Noise n;
  const double len = b.t(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = b.t(i);
    const int bar = static_cast<int>(t / (kBeat * 8)) % 4;  // a chord every 8 beats
    const auto& ch = chords[bar];
    const double inBeat = std::fmod(t, kBeat);
    const double inEighth = std::fmod(t, eighth);
    const int eighthIndex = static_cast<int>(t / eighth);
    double v = 0;
    // Bass on every beat, the root an octave down.
    v += 0.28 * std::sin(kTau * Midi(ch[0] - 24) * t) * Env(inBeat, 0.005, 0.25);
    // Arpeggio on the eighths.
    const int arp = ch[eighthIndex % 3] + (eighthIndex % 6 >= 3 ? 12 : 0);
    v += 0.1 * Tone(kTau * Midi(arp) * t) * Env(inEighth, 0.004, gameplay ? 0.08 : 0.12);
    // Lead: one note every two beats.
    const double leadLen = kBeat * 2;
    const int li = static_cast<int>(t / leadLen) % 16;
    const double inLead = std::fmod(t, leadLen);
    v += 0.14 * Tone(kTau * Midi(lead[li]) * t) * Env(inLead, 0.02, 0.5) * (1 + 0.05 * std::sin(kTau * 5 * t));
    // Drums: kick on beats, hat on off-beats; the gameplay tune adds a snare.
    v += 0.35 * std::sin(kTau * 55 * std::exp(-inBeat * 20) * inBeat * 2) * Env(inBeat, 0.001, 0.06);
    if (inEighth < 0.05 && eighthIndex % 2 == 1) v += 0.06 * n.Next() * Env(inEighth, 0.001, 0.015);
    if (gameplay && eighthIndex % 4 == 2) v += 0.14 * n.Next() * Env(inEighth, 0.001, 0.05);
    // The last few milliseconds fade so that the loop's seam does not click.
    const double edge = std::min(t, len - t);
    if (edge < 0.005) v *= edge / 0.005;
    b.data[i] = static_cast<float>(v * 0.8);
  }
}

}  // namespace

const std::vector<ClipInfo>& Clips() {
  static const std::vector<ClipInfo> clips = MakeClips();
  return clips;
}

const ClipInfo* Find(std::string_view name) {
  for (const ClipInfo& c : Clips())
    if (name == c.name) return &c;
  return nullptr;
}

std::vector<float> Synthesize(std::string_view name, int sampleRate) {
  const ClipInfo* info = Find(name);
  if (!info || sampleRate <= 0) return {};
  Buffer b(sampleRate, info->seconds);
  const std::string_view n = info->name;
  if (n == "coin") Coin(b);
  else if (n == "hit") Hit(b);
  else if (n == "splash") Splash(b);
  else if (n == "crash") Crash(b);
  else if (n == "click") Click(b);
  else if (n == "swoosh") Swoosh(b, 300, 2500);
  else if (n == "dialog_in") Chirp(b, 67, 79);
  else if (n == "dialog_out") Chirp(b, 79, 67);
  else if (n == "powerup") Powerup(b);
  else if (n == "menu_music") Music(b, false);
  else if (n == "gameplay_music") Music(b, true);
  else if (n == "countdown") Countdown(b);
  else if (n == "rider_loop") RiderLoop(b);
  for (float& s : b.data) s = std::clamp(s, -1.0f, 1.0f);
  return std::move(b.data);
}

}  // namespace flume::sounds
