/*
 * Turns text notation into timed notes and renders a Piece into one buffer of samples. The Add
 * functions append Notes whose times and lengths are in beats, reading scale degrees through
 * DegreeKey and chords through ChordKeys. RenderPiece renders the body and, if there is one, the
 * intro separately. Each note is mixed dry and into the echo and reverb sends when its track uses
 * them, and FinishSection processes the sends and sums them back. The intro is crossfaded into the
 * body's tail before Master, and SamplesPerBeat turns beats into samples for both sections.
 */
#include "tools/sampledata/sounds/score.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sampledata::sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A "|" token is dropped, so bar lines are only visual and take no step in a melody or pattern.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token != "|") out.push_back(token);
  }
  return out;
}

// Reads "[#|b]digit" from the front of `s`; false when there is no digit.
bool ReadDegree(const std::string& s, size_t& at, int& degree, int& accidental) {
  accidental = 0;
  // '#' raises the note a semitone and 'b' lowers it; `at` is left past what was read, so callers
  // go on to read the suffixes.
  if (at < s.size() && (s[at] == '#' || s[at] == 'b')) accidental = s[at++] == '#' ? 1 : -1;
  // Only one digit is read, so degrees run 0 to 9; DegreeKey folds 0, 8 and 9 into the
  // neighbouring octaves.
  if (at >= s.size() || s[at] < '0' || s[at] > '9') return false;
  degree = s[at++] - '0';
  return true;
}

// Every note of every chord of a progression: (chord index, keys).
std::vector<std::vector<int>> ChordsOf(const Key& key, const std::string& progression, int octave) {
  std::vector<std::vector<int>> chords;
  // A symbol with no digit yields an empty chord.
  for (const auto& symbol : Progression(progression)) chords.push_back(ChordKeys(key, symbol, octave));
  return chords;
}

// A step within the chord tones, counting octaves upwards.
int ChordTone(const std::vector<int>& chord, int index) {
  const int n = static_cast<int>(chord.size());
  // Floor division, so negative indices step down. With chord {60, 64, 67}, index -1 gives octave
  // -1 and 67 - 12 = 55, and index 4 gives 64 + 12 = 76.
  const int octave = index >= 0 ? index / n : -((-index + n - 1) / n);
  return chord[index - octave * n] + 12 * octave;
}

}  // namespace

int DegreeKey(const Key& key, int degree, int octave, int accidental) {
  const int zeroBased = degree - 1;
  // Floor division wraps degrees outside 1..7 into octaves: degree 9 becomes scale[1] one octave
  // up, and degree 0 becomes scale[6] one octave down.
  const int wraps = zeroBased >= 0 ? zeroBased / 7 : -((-zeroBased + 6) / 7);
  const int index = zeroBased - wraps * 7;
  return key.tonic + key.scale[index] + 12 * (octave + wraps) + accidental;
}

int AddMelody(Notes& out, const Key& key, int octave, const std::string& text, double start, double step,
              float velocity) {
  // Every token takes a step, rests, ties and unreadable tokens included; the step count is
  // returned so a caller can place what follows.
  int position = 0;
  Note* last = nullptr;
  for (const auto& token : Tokens(text)) {
    if (token == ".") {
      // A rest ends the tie chain, so a "-" after it lengthens nothing.
      last = nullptr;
    } else if (token == "-") {
      if (last) last->beats += step;
    } else {
      size_t at = 0;
      int degree = 1, accidental = 0;
      if (ReadDegree(token, at, degree, accidental)) {
        int shift = 0;
        float v = velocity;
        // Each ' raises an octave and each , lowers one; ! accents the note by a quarter, capped
        // at 1.
        for (; at < token.size(); ++at) {
          if (token[at] == '\'') ++shift;
          else if (token[at] == ',') --shift;
          else if (token[at] == '!') v = std::min(1.0f, velocity * 1.25f);
        }
        out.push_back({start + position * step, step, static_cast<double>(DegreeKey(key, degree, octave + shift, accidental)), v});
        // `last` is reset by every pushed note, so a "-" always lengthens the newest note.
        last = &out.back();
      }
    }
    ++position;
  }
  return position;
}

std::vector<int> ChordKeys(const Key& key, const std::string& symbol, int octave) {
  size_t at = 0;
  int degree = 1, accidental = 0;
  if (!ReadDegree(symbol, at, degree, accidental)) return {};
  const int root = DegreeKey(key, degree, octave, accidental);
  // The default chord stacks the key's own thirds; the accidental shifts every tone, not only the
  // root.
  std::vector<int> keys = {root, DegreeKey(key, degree + 2, octave, accidental),
                           DegreeKey(key, degree + 4, octave, accidental)};
  bool seventh = false;
  // Suffixes apply in order: M, m and d replace the chord with fixed semitone triads, 's' puts a
  // fourth above the root in the middle, and a later M/m/d undoes an earlier 's'. For "5m7", the
  // chord is root, root + 3, root + 7, plus the diatonic seventh from degree 11.
  for (; at < symbol.size(); ++at) {
    switch (symbol[at]) {
      case 'M': keys = {root, root + 4, root + 7}; break;
      case 'm': keys = {root, root + 3, root + 7}; break;
      case 'd': keys = {root, root + 3, root + 6}; break;
      case 's': keys[1] = root + 5; break;
      case '7': seventh = true; break;
      default: break;
    }
  }
  if (seventh) keys.push_back(DegreeKey(key, degree + 6, octave, accidental));
  return keys;
}

std::vector<std::string> Progression(const std::string& text) { return Tokens(text); }

void AddPad(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
            int octave, float velocity) {
  double at = start;
  for (const auto& chord : ChordsOf(key, progression, octave)) {
    // Every tone of a chord starts together and lasts the whole chord.
    for (int k : chord) out.push_back({at, beatsPerChord, static_cast<double>(k), velocity});
    at += beatsPerChord;
  }
}

void AddArpeggio(Notes& out, const Key& key, const std::string& progression, double beatsPerChord,
                 double start, int octave, const std::string& pattern, double step, double hold,
                 float velocity) {
  const auto steps = Tokens(pattern);
  if (steps.empty()) return;
  double at = start;
  for (const auto& chord : ChordsOf(key, progression, octave)) {
    // Steps per chord are rounded, and the pattern restarts at each chord because `i` does.
    const int count = static_cast<int>(std::lround(beatsPerChord / step));
    for (int i = 0; i < count; ++i) {
      const auto& s = steps[i % steps.size()];
      if (s == ".") continue;
      const int index = std::stoi(s);
      // Tokens are chord-tone indices for ChordTone; `hold` scales the length, so 0.5 gives notes
      // half a step long.
      out.push_back({at + i * step, step * hold, static_cast<double>(ChordTone(chord, index)), velocity});
    }
    at += beatsPerChord;
  }
}

void AddBass(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
             int octave, const std::string& rhythm, double step, float velocity) {
  double at = start;
  for (const auto& chord : ChordsOf(key, progression, octave)) {
    const int count = static_cast<int>(std::lround(beatsPerChord / step));
    Note* last = nullptr;
    for (int i = 0; i < count; ++i) {
      // x plays the root, o the root an octave up, 5 and 3 the chord's third and second tones, "-"
      // ties, and anything else rests and ends the tie.
      const char c = rhythm[i % rhythm.size()];
      int k = -1;
      switch (c) {
        case 'x': k = chord[0]; break;
        case 'o': k = chord[0] + 12; break;
        case '5': k = chord[2]; break;
        case '3': k = chord[1]; break;
        case '-': if (last) last->beats += step; continue;
        default: last = nullptr; continue;
      }
      out.push_back({at + i * step, step, static_cast<double>(k), velocity});
      last = &out.back();
    }
    at += beatsPerChord;
  }
}

void AddStabs(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
              int octave, const std::string& rhythm, double step, double hold, float velocity) {
  double at = start;
  for (const auto& chord : ChordsOf(key, progression, octave)) {
    const int count = static_cast<int>(std::lround(beatsPerChord / step));
    for (int i = 0; i < count; ++i) {
      // Only 'x' plays, sounding the whole chord on that step.
      if (rhythm[i % rhythm.size()] != 'x') continue;
      for (int k : chord) out.push_back({at + i * step, step * hold, static_cast<double>(k), velocity});
    }
    at += beatsPerChord;
  }
}

void AddSparkles(Notes& out, const Key& key, const std::string& progression, double beatsPerChord,
                 double start, int octave, double step, float chance, uint32_t seed, float velocity) {
  // A seeded generator, so the same seed always gives the same sparkles; the draws per step come
  // in a fixed order (chance, then velocity and tone), and changing it shifts every later note.
  Random dice(seed);
  double at = start;
  for (const auto& chord : ChordsOf(key, progression, octave)) {
    const int count = static_cast<int>(std::lround(beatsPerChord / step));
    // Indices reach twice the chord size, so ChordTone picks from two octaves of chord tones.
    const int tones = static_cast<int>(chord.size()) * 2;
    for (int i = 0; i < count; ++i) {
      if (dice.Unit() >= chance) continue;
      const float v = velocity * (0.6f + 0.4f * dice.Unit());
      out.push_back({at + i * step, step, static_cast<double>(ChordTone(chord, dice.Below(tones))), v});
    }
    at += beatsPerChord;
  }
}

void AddDrums(Notes& out, Drum drum, const std::string& pattern, double step, double start, int repeats,
              float velocity) {
  // The pattern repeats back to back; x plays at `velocity`, X at 1.3 times it capped at 1, and o
  // at half.
  const double length = step * static_cast<double>(pattern.size());
  for (int r = 0; r < repeats; ++r) {
    for (size_t i = 0; i < pattern.size(); ++i) {
      float v;
      switch (pattern[i]) {
        case 'x': v = velocity; break;
        case 'X': v = std::min(1.0f, velocity * 1.3f); break;
        case 'o': v = velocity * 0.5f; break;
        default: continue;
      }
      // The key field holds the Drum value, which RenderSection casts back.
      out.push_back({start + r * length + i * step, step, static_cast<double>(drum), v});
    }
  }
}

double Piece::SamplesPerBeat() const {
  // With an intro, the tempo is set so that introBeats end exactly on loopPosition; 441000 samples
  // over 16 beats gives 27562.5 per beat, and `bpm` is ignored.
  if (introBeats > 0) return static_cast<double>(loopPosition) / introBeats;
  return 60.0 * kSampleRate / bpm;
}

// Rounded to whole samples; the body fills the file from loopPosition to its end.
int64_t Piece::BodySamples() const { return std::llround(bodyBeats * SamplesPerBeat()); }

namespace {

// One section (the intro or the body) of every track, rendered dry and into the two sends.
struct Section {
  Buffer dry, echo, reverb;
  explicit Section(size_t n) : dry(n, 0.0f), echo(n, 0.0f), reverb(n, 0.0f) {}
};

void RenderSection(const Piece& piece, bool body, Section& out) {
  const double spb = piece.SamplesPerBeat();
  for (size_t t = 0; t < piece.tracks.size(); ++t) {
    const Track& track = piece.tracks[t];
    const Notes& notes = body ? track.body : track.intro;
    for (size_t i = 0; i < notes.size(); ++i) {
      const Note& note = notes[i];
      // The seed depends only on track, note index and section, so every run renders the same
      // samples.
      const uint32_t seed = static_cast<uint32_t>((t + 1) * 7919 + i * 104729 + (body ? 1 : 0));
      const Buffer sound = track.drums
          ? RenderDrum(static_cast<Drum>(static_cast<int>(note.key)), note.velocity, seed)
          : RenderNote(track.instrument, note.key, note.beats * spb / kSampleRate, note.velocity, seed);
      // Note starts are rounded to the nearest sample.
      const int64_t at = std::llround(note.beat * spb);
      MixInto(out.dry, sound, at, track.gain, body);
      if (track.echo > 0) MixInto(out.echo, sound, at, track.gain * track.echo, body);
      if (track.reverb > 0) MixInto(out.reverb, sound, at, track.gain * track.reverb, body);
    }
  }
}

Buffer FinishSection(const Piece& piece, Section& s, bool loop) {
  const int delay = static_cast<int>(std::lround(piece.echoBeats * piece.SamplesPerBeat()));
  ApplyEcho(s.echo, delay, piece.echoFeedback, 0.4f, 0.0f, 0.6f, loop);
  ApplyReverb(s.reverb, piece.reverbSize, 0.3f, 0.0f, 1.0f, loop);
  // The sends are summed into the dry buffer, which is then moved out.
  for (size_t i = 0; i < s.dry.size(); ++i) s.dry[i] += s.echo[i] + s.reverb[i];
  return std::move(s.dry);
}

}  // namespace

Buffer RenderPiece(const Piece& piece) {
  const int64_t bodyLength = piece.BodySamples();
  Section bodySection(static_cast<size_t>(bodyLength));
  // The body is rendered first because the intro's crossfade reads its last samples.
  RenderSection(piece, true, bodySection);
  const Buffer body = FinishSection(piece, bodySection, true);

  const int64_t introLength = piece.loopPosition;
  Buffer file(static_cast<size_t>(introLength + bodyLength), 0.0f);
  if (introLength > 0) {
    // Room for what rings past the intro; the crossfade takes it away.
    Section introSection(static_cast<size_t>(introLength + kSampleRate));
    RenderSection(piece, false, introSection);
    const Buffer intro = FinishSection(piece, introSection, false);
    // The fade lasts 0.05 seconds, or the whole intro if that is shorter.
    const int64_t fade = std::min<int64_t>(introLength, SecondsToSamples(0.05));
    for (int64_t i = 0; i < introLength - fade; ++i) file[i] = intro[i];
    // Equal-power crossfade ending exactly on the body's last sample.
    for (int64_t i = 0; i < fade; ++i) {
      // At the last step u is pi/2, so the sample just before loopPosition equals the body's last
      // sample, and reaching the body from the intro sounds like looping from the file's end.
      const double u = static_cast<double>(i + 1) / fade * (kPi / 2);
      const int64_t at = introLength - fade + i;
      file[at] = static_cast<float>(intro[at] * std::cos(u) + body[bodyLength - fade + i] * std::sin(u));
    }
  }
  // The body starts at loopPosition, after every sample the crossfade wrote.
  std::copy(body.begin(), body.end(), file.begin() + introLength);
  Master(file, piece.loudness, 0.55f, 0.9f);
  return file;
}

}  // namespace sampledata::sounds
