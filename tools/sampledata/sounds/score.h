// Scores: keys, a small note notation, the arranging helpers (pads, arpeggios, bass lines,
// drum steps) and the rendering of a piece of music into a file that loops.
//
// A piece has an intro and a loop body. The game plays the file to its end and goes on at
// the loop position, so the file is the intro, exactly the loop position long, followed by
// the body once. The body is rendered as a ring: whatever rings past its end (a held
// note, an echo, the room) sounds again at its start, so its last sample runs into its
// first as if the body played on. The intro's last moment crossfades into the body's own
// end, so that the entry into the body is as smooth as the jump back to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sampledata/sounds/synth.h"

namespace sampledata::sounds {

using Scale = std::array<int, 7>;
inline constexpr Scale kMajor = {0, 2, 4, 5, 7, 9, 11};
inline constexpr Scale kMinor = {0, 2, 3, 5, 7, 8, 10};
inline constexpr Scale kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};
inline constexpr Scale kPhrygian = {0, 1, 3, 5, 7, 8, 10};
inline constexpr Scale kMixolydian = {0, 2, 4, 5, 7, 9, 10};

struct Key {
  int tonic;     // key number of degree 1 in octave 0 (60 = middle C)
  Scale scale;
};

// The key number of a scale degree: 1 is the tonic, 8 the tonic an octave up, 0 the
// seventh below; plus whole octaves and a sharp (+1) or flat (-1).
int DegreeKey(const Key& key, int degree, int octave = 0, int accidental = 0);

struct Note {
  double beat;      // start, in beats from the start of its section
  double beats;     // held for
  double key;       // key number; for drum tracks the Drum
  float velocity;
};

using Notes = std::vector<Note>;

// Melody notation: tokens separated by spaces, each one step long; '|' separates bars for
// the reader and counts nothing. "." is a rest, "-" holds the previous note one step
// more; a note is an optional '#' or 'b', a degree 1..7, then "'" per octave up or ","
// per octave down, and an optional '!' for an accent. Returns the steps used.
int AddMelody(Notes& out, const Key& key, int octave, const std::string& text, double start, double step,
              float velocity);

// Chord symbols: a degree 1..7 with an optional leading 'b' or '#'; after it 'M' (major
// triad), 'm' (minor), 'd' (diminished), 's' (suspended fourth) and '7' (add the
// scale's seventh). Without a letter the triad is the scale's own. Returns the key
// numbers from the root up in close position.
std::vector<int> ChordKeys(const Key& key, const std::string& symbol, int octave);
// A progression: chord symbols separated by spaces.
std::vector<std::string> Progression(const std::string& text);

// Each chord of the progression held for `beatsPerChord`, its notes from `octave`.
void AddPad(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
            int octave, float velocity);
// Arpeggio: the pattern's numbers index the chord tones upwards (3 is the root an octave
// up for a triad); "." rests; each token is one step, each note `hold` steps long.
void AddArpeggio(Notes& out, const Key& key, const std::string& progression, double beatsPerChord,
                 double start, int octave, const std::string& pattern, double step, double hold,
                 float velocity);
// Bass: per step 'x' the root, 'o' the root an octave up, '5' the fifth, '3' the third,
// '-' holds, '.' rests. The rhythm repeats through each chord.
void AddBass(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
             int octave, const std::string& rhythm, double step, float velocity);
// Chords struck together on the rhythm's 'x' steps, each held `hold` steps; the rhythm
// repeats through each chord.
void AddStabs(Notes& out, const Key& key, const std::string& progression, double beatsPerChord, double start,
              int octave, const std::string& rhythm, double step, double hold, float velocity);
// Scattered notes: on each step, with the given chance, one tone of the sounding chord
// from `octave` up over two octaves, drawn from a generator with the given seed.
void AddSparkles(Notes& out, const Key& key, const std::string& progression, double beatsPerChord,
                 double start, int octave, double step, float chance, uint32_t seed, float velocity);
// Drum steps: 'x' a hit, 'X' an accented hit, 'o' a soft hit, '.' nothing. The pattern
// is laid `repeats` times from `start`.
void AddDrums(Notes& out, Drum drum, const std::string& pattern, double step, double start, int repeats,
              float velocity);

struct Track {
  Instrument instrument;
  bool drums = false;       // notes name Drums in place of keys
  float gain = 1;
  float echo = 0;           // sends to the piece's echo and room
  float reverb = 0;
  Notes intro, body;
};

struct Piece {
  std::string file;             // the file name, e.g. "prayer.ogg"
  int64_t loopPosition = 0;     // in samples: the intro's length and the body's start
  double introBeats = 0;        // > 0: the intro is this many beats, which sets the tempo
  double bpm = 120;             // the tempo when introBeats is 0 (an intro of a few samples)
  double bodyBeats = 64;
  double echoBeats = 0.75;
  float echoFeedback = 0.35f;
  float reverbSize = 1.0f;
  float loudness = 0.12f;       // RMS of the finished file
  std::vector<Track> tracks;

  double SamplesPerBeat() const;
  int64_t BodySamples() const;
};

// The whole file: the intro, exactly loopPosition samples, then the body.
Buffer RenderPiece(const Piece& piece);

}  // namespace sampledata::sounds
