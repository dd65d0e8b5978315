// The sample data's synthesiser: oscillators, envelopes, filters, instrument voices and
// noise drums, all rendered into mono float buffers at 44,100 Hz.
//
// Everything here is deterministic: noise comes from seeded generators, the sine comes
// from a table built once, and nothing reads the clock, so one build renders the same
// samples on every run.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sampledata::sounds {

constexpr int kSampleRate = 44100;
using Buffer = std::vector<float>;

inline int SecondsToSamples(double seconds) { return static_cast<int>(seconds * kSampleRate + 0.5); }
// Equal temperament, A4 = key 69 = 440 Hz.
double KeyToHz(double key);

// A small xorshift generator: the noise of every voice and effect, and the composer's dice.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next();
  float Bipolar();        // [-1, 1)
  float Unit();           // [0, 1)
  int Below(int n);       // 0 .. n-1 (n > 0)

 private:
  uint32_t state_;
};

constexpr int kSineTableSize = 4096;
const std::array<float, kSineTableSize + 1>& SineTable();

// sin(2 pi phase) from a table with linear interpolation; phase in cycles, any value.
inline float Sine(double phase) {
  const auto& table = SineTable();
  const double x = (phase - std::floor(phase)) * kSineTableSize;
  int i = static_cast<int>(x);
  if (i >= kSineTableSize) i = kSineTableSize - 1;
  const float f = static_cast<float>(x - i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

// The correction of a naive step at phase t for a phase increment dt.
inline float PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

enum class Wave { Sine, Triangle, Saw, Square, Pulse };

// One band-limited oscillator (the saw and the pulses round their edges with a
// polynomial step so that high notes do not alias into noise).
class Oscillator {
 public:
  explicit Oscillator(Wave wave = Wave::Sine, float pulseWidth = 0.5f, double phase = 0)
      : wave_(wave), width_(pulseWidth), phase_(phase) {}
  // The phase step of a frequency, kept below the rate's half.
  static double StepFor(double hz) { return std::min(hz / kSampleRate, 0.45); }
  float Next(double hz) { return Step(StepFor(hz)); }
  // The next sample at a phase step from StepFor.
  float Step(double dt) {
    float out = 0;
    switch (wave_) {
      case Wave::Sine:
        out = Sine(phase_);
        break;
      case Wave::Triangle:
        out = static_cast<float>(4.0 * std::abs(phase_ - 0.5) - 1.0);
        break;
      case Wave::Saw:
        out = static_cast<float>(2.0 * phase_ - 1.0) - PolyBlep(phase_, dt);
        break;
      case Wave::Square:
      case Wave::Pulse: {
        const double w = wave_ == Wave::Square ? 0.5 : width_;
        // Centred on zero: a narrow pulse spends longer low than high.
        out = static_cast<float>((phase_ < w ? 1.0 : -1.0) - (2.0 * w - 1.0));
        out += PolyBlep(phase_, dt);
        double t2 = phase_ - w;
        if (t2 < 0) t2 += 1.0;
        out -= PolyBlep(t2, dt);
        break;
      }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return out;
  }

 private:
  Wave wave_;
  float width_;
  double phase_;
  float triangle_ = 0;   // the integrated square of the triangle
};

// The two-pole state-variable filter: low, band and high pass from one state.
class StateVariableFilter {
 public:
  enum Mode { Low, Band, High };
  // cutoff in Hz (kept below a sixth of the rate, where this form stays stable);
  // resonance 0 (none) .. 0.95.
  // The coefficients are worked out again only when cutoff or resonance change.
  float Process(float in, float cutoff, float resonance, Mode mode) {
    if (cutoff != cutoff_ || resonance != resonance_) SetCoefficients(cutoff, resonance);
    low_ += f_ * band_;
    const float high = in - low_ - damp_ * band_;
    band_ += f_ * high;
    switch (mode) {
      case Low: return low_;
      case Band: return band_;
      default: return high;
    }
  }

 private:
  void SetCoefficients(float cutoff, float resonance);
  float low_ = 0, band_ = 0;
  float cutoff_ = -1, resonance_ = -1, f_ = 0, damp_ = 0;
};

class OnePoleLowPass {
 public:
  float Process(float in, float cutoff) {
    if (cutoff != cutoff_) SetCutoff(cutoff);
    state_ += (in - state_) * a_;
    return state_;
  }
 private:
  void SetCutoff(float cutoff);
  float state_ = 0;
  float cutoff_ = -1, a_ = 0;
};

// An instrument voice: oscillators, an optional sine modulator (bells, electric pianos),
// an optional plucked string, an amplitude envelope and a swept low-pass filter.
struct Instrument {
  Wave wave = Wave::Sine;
  float pulseWidth = 0.5f;
  int unison = 1;              // oscillators, spread over detuneCents
  float detuneCents = 0;
  float subOctave = 0;         // level of a sine one octave below
  float fmRatio = 0;           // modulator frequency / note frequency; 0: no modulation
  float fmIndex = 0;           // modulation index at the note's start ...
  float fmSustain = 1;         // ... falling to index * fmSustain
  float fmDecay = 0.3f;        // seconds of that fall
  bool pluck = false;          // a plucked string in place of the oscillators
  float pluckDamping = 0.5f;   // 0 bright and long .. 1 dull and short
  float attack = 0.005f;       // seconds
  float decay = 0.2f;          // seconds (time constant towards the sustain level)
  float sustain = 0.7f;
  float release = 0.15f;       // seconds from the note's end to silence
  float cutoff = 0;            // Hz of the low pass; 0: no filter
  float cutoffEnv = 0;         // Hz added at the start, falling away with filterDecay
  float filterDecay = 0.3f;
  float resonance = 0.1f;
  float keyTrack = 0;          // cutoff follows the note: cutoff *= (hz / 261.6)^keyTrack
  float vibratoRate = 0;       // Hz
  float vibratoDepth = 0;      // semitones
  float vibratoDelay = 0.3f;   // seconds before the vibrato fades in
  float pitchDrop = 0;         // semitones above the note at the start, sliding down ...
  float pitchDropTime = 0.02f; // ... over this many seconds
  float breath = 0;            // level of filtered noise riding on the envelope
  float gain = 1;
};

// One note of an instrument: `gate` seconds held, then the release. The buffer ends
// when the release reaches silence; its first sample is 0.
Buffer RenderNote(const Instrument& instrument, double key, double gate, float velocity, uint32_t seed);

// Drums made of noise and swept sines.
enum class Drum { Kick, Snare, ClosedHat, OpenHat, HighTom, LowTom, Crash, Shaker, Rim, Boom, Anvil, Click };
Buffer RenderDrum(Drum drum, float velocity, uint32_t seed);

// Mixes `source` into `target` at `position` times `gain`. With wrap, samples that run
// past the end continue at the start (a loop body whose last notes ring over its seam);
// without, they are dropped.
void MixInto(Buffer& target, const Buffer& source, int64_t position, float gain, bool wrap);

// A feedback echo: each sample becomes dry * itself + wet * the echoes. With loop set, the
// buffer is a loop body: the echo runs over it twice and keeps the second pass, so that
// the repeats of the body's end sound at its start.
void ApplyEcho(Buffer& buffer, int delay, float feedback, float damping, float dry, float wet, bool loop);
// A small room: four damped combs and two all-passes. Levels and loop as for the echo.
void ApplyReverb(Buffer& buffer, float size, float damping, float dry, float wet, bool loop);

// Peak and root-mean-square level.
float Peak(const Buffer& buffer);
float Rms(const Buffer& buffer);
// Scales the buffer to the given RMS level, then rounds peaks above `knee` smoothly
// towards `ceiling`. Sample by sample, so a loop body stays a loop body.
void Master(Buffer& buffer, float rms, float knee, float ceiling);

}  // namespace sampledata::sounds
