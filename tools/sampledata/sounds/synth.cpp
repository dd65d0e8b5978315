/*
 * Renders the synthesiser's sounds into mono float buffers and shapes whole mixes. RenderNote and
 * RenderDrum each build one finished buffer from a seed, using the shared oscillators, filters,
 * the table sine and the xorshift generator, so equal arguments give equal samples. MixInto places
 * those buffers into a larger one, either clipped at its ends or wrapped as a ring. ApplyEcho and
 * ApplyReverb then process a mix in place, running twice over a loop body so that its tail feeds
 * its start. Master comes last, scaling to a target RMS and rounding off peaks.
 */
#include "tools/sampledata/sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sampledata::sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Voices change pitch and filter at a control rate: every 16 samples.
constexpr int kControlBlock = 16;

// The last few milliseconds of a drum fade to zero so that every hit ends in silence.
void FadeTail(Buffer& b, int samples) {
  const int n = static_cast<int>(b.size());
  samples = std::min(samples, n);
  for (int i = 0; i < samples; ++i) b[n - 1 - i] *= static_cast<float>(i) / samples;
}

// exp(-t / tau) for t = 0, 1, 2, ... samples: one multiplication a sample.
class Decay {
 public:
  explicit Decay(double tau) : step_(std::exp(-1.0 / (tau * kSampleRate))) {}
  float Next() {
    const double v = value_;
    value_ *= step_;
    return static_cast<float>(v);
  }

 private:
  double value_ = 1.0;
  double step_;
};

// A high pass made of a one-pole low pass taken away from its input.
class HighPass {
 public:
  float Process(float in, float cutoff) { return in - low_.Process(in, cutoff); }
 private:
  OnePoleLowPass low_;
};

}  // namespace

// Key 69 gives 440 Hz, key 81 gives 880 Hz, and key 60 gives about 261.63 Hz, the reference used
// for key tracking in RenderNote.
double KeyToHz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

uint32_t Random::Next() {
  uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

// The top 24 bits are divided by 2^24, so the result is a multiple of 2^-24 that never reaches 1.
float Random::Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
float Random::Bipolar() { return Unit() * 2.0f - 1.0f; }
// Takes the remainder of the raw value, so n must be positive, or the division by zero is
// undefined.
int Random::Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

void StateVariableFilter::SetCoefficients(float cutoff, float resonance) {
  cutoff_ = cutoff;
  resonance_ = resonance;
  // f = 2·sin(π·fc/fs), because Sine takes cycles: cutoff/(2·rate) cycles is π·fc/fs radians. The
  // cutoff is clamped to 20 Hz .. rate/8.
  f_ = 2.0f * Sine(std::clamp(cutoff, 20.0f, kSampleRate / 8.0f) / (2.0 * kSampleRate));
  // Damping shrinks as resonance grows: 0 gives about 1.464 and the clamped maximum 0.95 gives
  // about 0.121, never zero.
  damp_ = 1.414f * (1.0f - std::clamp(resonance, 0.0f, 0.95f)) + 0.05f;
}

void OnePoleLowPass::SetCutoff(float cutoff) {
  cutoff_ = cutoff;
  // A 1 kHz cutoff gives a ≈ 0.133, the fraction of the gap to the input that the state covers
  // each sample.
  a_ = 1.0f - static_cast<float>(std::exp(-2.0 * kPi * cutoff / kSampleRate));
}

const std::array<float, kSineTableSize + 1>& SineTable() {
  // Built once, on the first call. It holds one entry past a full cycle so that Sine can always
  // read table[i + 1] while interpolating.
  static const std::array<float, kSineTableSize + 1> table = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i) t[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSineTableSize));
    return t;
  }();
  return table;
}

Buffer RenderNote(const Instrument& ins, double key, double gate, float velocity, uint32_t seed) {
  // Spreads the seed through a multiply and add before seeding; the generator's constructor
  // replaces a resulting zero state.
  Random random(seed * 2654435761u + 12345u);
  const double baseHz = KeyToHz(key);
  const int gateN = std::max(1, SecondsToSamples(gate));
  const int releaseN = std::max(44, SecondsToSamples(ins.release));
  // The buffer is the gate plus the release, with at least one gate sample and 44 release samples,
  // so the release always has room to reach silence.
  const int total = gateN + releaseN;
  Buffer out(total);

  const int unison = std::max(1, ins.unison);
  std::vector<Oscillator> oscs;
  std::vector<double> detune;
  for (int u = 0; u < unison; ++u) {
    // Detuning is spread evenly from -detuneCents to +detuneCents: with three voices and 10 cents
    // they sit at -10, 0 and +10. A single voice stays in tune and starts at phase 0; several
    // start at random phases.
    const double cents = unison == 1 ? 0.0 : ins.detuneCents * (2.0 * u / (unison - 1) - 1.0);
    detune.push_back(std::pow(2.0, cents / 1200.0));
    oscs.emplace_back(ins.wave, ins.pulseWidth, unison == 1 ? 0.0 : random.Unit());
  }
  // Dividing by the square root of the voice count keeps the level of uncorrelated voices roughly
  // even as unison grows.
  const float unisonGain = 1.0f / std::sqrt(static_cast<float>(unison));
  Oscillator sub(Wave::Sine);
  double carrier = 0, modulator = 0;

  // The plucked string: a delay line of one period filled with noise, averaged as it
  // circulates so that the upper partials die first.
  std::vector<float> string;
  size_t stringPos = 0;
  float stringLast = 0;
  if (ins.pluck) {
    // One period, rounded to whole samples: 440 Hz gives 44100/440 + 0.5 = 100.7, so 100 samples.
    // At least 2 samples are kept.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kSampleRate / baseHz + 0.5));
    string.resize(period);
    float smooth = 0, mean = 0;
    for (auto& s : string) {
      const float n = random.Bipolar();
      // The noise is low-passed first, more strongly as damping rises: damping 0.5 moves 0.7 of
      // the way each sample.
      smooth += (n - smooth) * (1.0f - 0.6f * ins.pluckDamping);
      s = smooth;
      mean += s;
    }
    // The string keeps whatever offset it starts with; start it at none.
    mean /= static_cast<float>(string.size());
    for (auto& s : string) s -= mean;
  }
  // Just below a half, so averaging two neighbours loses a little on each circulation: damping 0.5
  // gives 0.498, and a steady level falls by 0.996 per period.
  const float stringKeep = 0.5f - 0.004f * ins.pluckDamping;

  const int attackN = std::max(1, SecondsToSamples(ins.attack));
  // The time constant is floored at one second's worth of samples at this point, which keeps the
  // divisor from reaching zero when decay is 0.
  const float decayMul = static_cast<float>(std::exp(-1.0 / std::max(1.0, static_cast<double>(ins.decay) * kSampleRate)));
  float decayPart = 1.0f;  // (level - sustain) / (1 - sustain) after the attack
  float level = 0, releaseFrom = 0;

  StateVariableFilter filter, breathFilter;
  double hz = baseHz;
  std::vector<double> steps(unison);  // each oscillator's phase step for this block
  double subStep = 0, carrierStep = 0, modulatorStep = 0;
  float cut = 0, fmIndex = 0;
  // A note an octave above middle C (523.25 Hz) with keyTrack 1 doubles the cutoff, and one an
  // octave below halves it.
  const float keyCut = ins.keyTrack == 0 ? 1.0f
      : static_cast<float>(std::pow(baseHz / 261.63, static_cast<double>(ins.keyTrack)));

  for (int t = 0; t < total; ++t) {
    // Pitch, filter cutoff and FM index are recomputed only on each kControlBlock-th sample and
    // held in between.
    if (t % kControlBlock == 0) {
      const double sec = static_cast<double>(t) / kSampleRate;
      double semis = 0;
      if (ins.pitchDrop != 0) semis += ins.pitchDrop * std::exp(-sec / std::max(0.001f, ins.pitchDropTime));
      if (ins.vibratoDepth != 0 && sec > ins.vibratoDelay) {
        // The vibrato ramps up linearly over a quarter second after vibratoDelay.
        const double fadeIn = std::min(1.0, (sec - ins.vibratoDelay) / 0.25);
        semis += ins.vibratoDepth * fadeIn * Sine(ins.vibratoRate * sec);
      }
      hz = semis == 0 ? baseHz : baseHz * std::pow(2.0, semis / 12.0);
      for (int u = 0; u < unison; ++u) steps[u] = Oscillator::StepFor(hz * detune[u]);
      subStep = Oscillator::StepFor(hz * 0.5);
      carrierStep = hz / kSampleRate;
      modulatorStep = hz * ins.fmRatio / kSampleRate;
      if (ins.cutoff > 0)
        cut = static_cast<float>(ins.cutoff * keyCut + ins.cutoffEnv * std::exp(-sec / std::max(0.001f, ins.filterDecay)));
      if (ins.fmRatio > 0)
        fmIndex = static_cast<float>(ins.fmIndex * (ins.fmSustain + (1.0 - ins.fmSustain) * std::exp(-sec / std::max(0.001f, ins.fmDecay))));
    }

    // Envelope: a linear attack from zero, an exponential fall to the sustain level, and
    // a release that reaches zero on the buffer's last sample.
    if (t < gateN) {
      if (t < attackN) {
        // The level starts at 0, so the first sample of every note is 0.
        level = static_cast<float>(t) / attackN;
      } else {
        // decayPart falls from 1 towards 0, which moves the level from 1 down to sustain.
        decayPart *= decayMul;
        level = ins.sustain + (1.0f - ins.sustain) * decayPart;
      }
      // The level at the last gated sample is remembered, so that a release starting mid-attack
      // begins from where the level got to.
      releaseFrom = level;
    } else {
      // u runs from just below 1 down to exactly 0 on the last sample of the buffer. Squaring it
      // makes the fade drop faster at its start.
      const float u = 1.0f - static_cast<float>(t - gateN + 1) / releaseN;
      level = releaseFrom * u * u;
    }

    float s;
    if (ins.pluck) {
      const float cur = string[stringPos];
      // The average of the current and previous samples, scaled by stringKeep, is written back.
      // This low-pass loop makes the upper partials fade first.
      const float next = (cur + stringLast) * stringKeep;
      stringLast = cur;
      string[stringPos] = next;
      if (++stringPos == string.size()) stringPos = 0;
      s = cur;
    } else if (ins.fmRatio > 0) {
      // fmIndex is in radians, so dividing by 2π turns it into the cycles that Sine takes.
      s = Sine(carrier + fmIndex * Sine(modulator) / (2.0 * kPi));
      carrier += carrierStep;
      modulator += modulatorStep;
      // The phases are kept in [0, 1) so that the doubles do not lose precision over long notes.
      carrier -= std::floor(carrier);
      modulator -= std::floor(modulator);
    } else {
      s = 0;
      for (int u = 0; u < unison; ++u) s += oscs[u].Step(steps[u]);
      s *= unisonGain;
    }
    if (ins.subOctave > 0) s += ins.subOctave * sub.Step(subStep);
    if (ins.breath > 0)
      s += ins.breath * breathFilter.Process(random.Bipolar(), static_cast<float>(hz * 2.0), 0.5f,
                                             StateVariableFilter::Band);
    if (ins.cutoff > 0) s = filter.Process(s, cut, ins.resonance, StateVariableFilter::Low);
    out[t] = s * level * velocity * ins.gain;
  }
  return out;
}

Buffer RenderDrum(Drum drum, float velocity, uint32_t seed) {
  Random random(seed * 2246822519u + 977u);
  auto length = [](double seconds) { return Buffer(SecondsToSamples(seconds)); };
  Buffer b;
  switch (drum) {
    case Drum::Kick:
    case Drum::Boom: {
      const bool boom = drum == Drum::Boom;
      b = length(boom ? 1.4 : 0.42);
      double phase = 0;
      OnePoleLowPass rumble;
      Decay pitch(boom ? 0.06 : 0.035), body(boom ? 0.5 : 0.16), rumbleLevel(0.35);
      for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The kick starts at 156 Hz and slides down to 46 Hz; the boom slides from 124 Hz to 34
        // Hz, more slowly.
        const double hz = boom ? 34.0 + 90.0 * pitch.Next() : 46.0 + 110.0 * pitch.Next();
        phase += hz / kSampleRate;
        float s = Sine(phase) * body.Next();
        // A short burst of fading noise in the first 4 ms gives the beater's click.
        if (t < 0.004) s += 0.35f * random.Bipolar() * static_cast<float>(1.0 - t / 0.004);
        if (boom) s += 0.5f * rumble.Process(random.Bipolar(), 180.0f) * rumbleLevel.Next();
        b[i] = s;
      }
      break;
    }
    case Drum::Snare:
    case Drum::Rim: {
      b = length(drum == Drum::Rim ? 0.08 : 0.3);
      HighPass hp;
      double phase = 0;
      Decay pitch(0.01), tone(0.05), noise(drum == Drum::Rim ? 0.012 : 0.09);
      for (auto& out : b) {
        const float n = random.Bipolar();
        float s;
        if (drum == Drum::Snare) {
          phase += (180.0 + 60.0 * pitch.Next()) / kSampleRate;
          s = 0.55f * Sine(phase) * tone.Next() + 0.8f * hp.Process(n, 1200.0f) * noise.Next();
        } else {
          phase += 1750.0 / kSampleRate;
          s = (0.6f * Sine(phase) + 0.4f * hp.Process(n, 3000.0f)) * noise.Next();
        }
        out = s;
      }
      break;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat:
    case Drum::Shaker:
    case Drum::Crash: {
      const double decay = drum == Drum::ClosedHat ? 0.035 : drum == Drum::OpenHat ? 0.22
                         : drum == Drum::Shaker ? 0.05 : 0.9;
      // Hats and shaker last six time constants, by which point the level is about exp(-6) ≈
      // 0.0025: the closed hat gets 0.21 s. The crash is fixed at 1.9 s.
      b = length(drum == Drum::Crash ? 1.9 : decay * 6.0);
      HighPass hp1, hp2;
      std::array<Oscillator, 4> metal = {Oscillator(Wave::Square), Oscillator(Wave::Square),
                                         Oscillator(Wave::Square), Oscillator(Wave::Square)};
      constexpr std::array<double, 4> metalHz = {317.0, 421.0, 547.0, 687.0};
      Decay level(decay);
      for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        float n = random.Bipolar();
        if (drum != Drum::Shaker) {
          // Square waves at unrelated pitches give the cymbal's metal.
          float m = 0;
          for (int k = 0; k < 4; ++k) m += metal[k].Next(metalHz[k] * (drum == Drum::Crash ? 1.4 : 2.1));
          n = 0.6f * n + 0.15f * m;
        }
        // Two high passes in series give a steeper cut below the noise than one would.
        float s = hp2.Process(hp1.Process(n, drum == Drum::Shaker ? 3500.0f : 6500.0f), 5000.0f);
        const double attack = drum == Drum::Shaker ? std::min(1.0, t / 0.012) : 1.0;
        b[i] = s * static_cast<float>(attack) * level.Next() * 1.6f;
      }
      break;
    }
    case Drum::HighTom:
    case Drum::LowTom: {
      b = length(0.5);
      const double base = drum == Drum::HighTom ? 150.0 : 95.0;
      double phase = 0;
      OnePoleLowPass lp;
      Decay pitch(0.04), level(0.14);
      for (size_t i = 0; i < b.size(); ++i) {
        phase += base * (1.0 + 0.5 * pitch.Next()) / kSampleRate;
        b[i] = (Sine(phase) + 0.2f * lp.Process(random.Bipolar(), 2000.0f)) * level.Next();
      }
      break;
    }
    case Drum::Anvil: {
      // Inharmonic partials of a struck bar: the machines' clank.
      b = length(0.6);
      constexpr std::array<double, 4> ratio = {1.0, 2.76, 5.40, 8.93};
      constexpr std::array<float, 4> amp = {0.6f, 0.35f, 0.22f, 0.12f};
      // Decay takes seconds, so these time constants are 0.25, 0.14, 0.1 and about 0.077 s: the
      // higher partials die sooner.
      std::array<Decay, 4> levels = {Decay(1 / 4.0), Decay(1 / 7.0), Decay(1 / 10.0), Decay(1 / 13.0)};
      for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        float s = 0;
        for (int k = 0; k < 4; ++k) s += amp[k] * Sine(620.0 * ratio[k] * t) * levels[k].Next();
        if (t < 0.003) s += 0.3f * random.Bipolar();
        b[i] = s;
      }
      break;
    }
    case Drum::Click: {
      b = length(0.03);
      HighPass hp;
      Decay level(0.004);
      for (auto& s : b) s = hp.Process(random.Bipolar(), 2500.0f) * level.Next();
      break;
    }
  }
  for (auto& s : b) s *= velocity;
  // Together with FadeTail, every drum buffer starts and ends at exactly 0, whatever the velocity.
  if (!b.empty()) b[0] = 0;
  FadeTail(b, SecondsToSamples(0.003));
  return b;
}

void MixInto(Buffer& target, const Buffer& source, int64_t position, float gain, bool wrap) {
  const int64_t n = static_cast<int64_t>(target.size());
  if (n == 0) return;
  int64_t from = 0;  // index into source
  int64_t to = position;
  if (wrap) {
    // With wrap, the start is reduced into [0, n) even when it is negative or past the end.
    // Without wrap, a negative start skips the source's first samples.
    to = ((position % n) + n) % n;
  } else if (to < 0) {
    from = -to;
    to = 0;
  }
  const int64_t count = static_cast<int64_t>(source.size());
  // Straight runs, so that the adds go many samples at a time; a ring wraps between them.
  while (from < count && to < n) {
    const int64_t run = std::min(count - from, n - to);
    float* out = target.data() + to;
    const float* in = source.data() + from;
    for (int64_t i = 0; i < run; ++i) out[i] += in[i] * gain;
    from += run;
    to += run;
    if (wrap && to == n) to = 0;
  }
}

void ApplyEcho(Buffer& buffer, int delay, float feedback, float damping, float dry, float wet, bool loop) {
  if (buffer.empty() || delay <= 0) return;
  std::vector<float> line(delay, 0.0f);
  size_t at = 0;
  float smooth = 0;
  // On a loop body, the first pass only fills the delay line and filter state from the body's end.
  // The second pass starts with those echoes and writes the output.
  const int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const bool write = pass == passes - 1;
    for (auto& x : buffer) {
      const float echo = line[at];
      smooth += (echo - smooth) * (1.0f - damping);
      // The delay line receives the dry input plus the damped echo times feedback, so each repeat
      // is quieter and duller than the last.
      line[at] = x + feedback * smooth;
      if (++at == line.size()) at = 0;
      if (write) x = dry * x + wet * echo;
    }
  }
}

void ApplyReverb(Buffer& buffer, float size, float damping, float dry, float wet, bool loop) {
  if (buffer.empty()) return;
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  constexpr std::array<int, 4> combLengths = {1116, 1188, 1277, 1356};
  constexpr std::array<int, 2> allPassLengths = {556, 441};
  std::array<Comb, 4> combs;
  std::array<AllPass, 2> passes;
  // The lengths scale with size. The +1 keeps each line at least one sample long, even when size
  // is 0.
  for (int i = 0; i < 4; ++i) combs[i].line.assign(static_cast<size_t>(combLengths[i] * size) + 1, 0.0f);
  for (int i = 0; i < 2; ++i) passes[i].line.assign(static_cast<size_t>(allPassLengths[i] * size) + 1, 0.0f);
  // Size 1 gives a comb feedback of 0.82; size is capped at 1.5 here, which gives 0.88 and keeps
  // the feedback below 1.
  const float feedback = 0.70f + 0.12f * std::min(size, 1.5f);
  const int rounds = loop ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    const bool write = round == rounds - 1;
    for (auto& x : buffer) {
      // The input is quartered because the four combs' outputs are added together.
      const float in = x * 0.25f;
      float room = 0;
      for (auto& c : combs) {
        const float y = c.line[c.at];
        c.store = y * (1.0f - damping) + c.store * damping;
        c.line[c.at] = in + c.store * feedback;
        if (++c.at == c.line.size()) c.at = 0;
        room += y;
      }
      for (auto& a : passes) {
        const float y = a.line[a.at];
        a.line[a.at] = room + y * 0.5f;
        if (++a.at == a.line.size()) a.at = 0;
        // The all-pass sums the input with half the delayed sample and feeds back the difference,
        // which spreads the echoes in time while keeping the level.
        room = y - room * 0.5f;
      }
      if (write) x = dry * x + wet * room;
    }
  }
}

float Peak(const Buffer& buffer) {
  float p = 0;
  for (float s : buffer) p = std::max(p, std::abs(s));
  return p;
}

float Rms(const Buffer& buffer) {
  if (buffer.empty()) return 0;
  double sum = 0;
  // The squares are summed in double, so long buffers of floats do not lose the small terms.
  for (float s : buffer) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / buffer.size()));
}

void Master(Buffer& buffer, float rms, float knee, float ceiling) {
  const float now = Rms(buffer);
  // An empty or silent buffer is left as it is, which avoids dividing by zero.
  if (now <= 0) return;
  const float gain = rms / now;
  const float range = ceiling - knee;
  for (auto& s : buffer) {
    float x = s * gain;
    const float a = std::abs(x);
    // Above the knee, the level approaches the ceiling without reaching it. With knee 0.8 and
    // ceiling 1, an input of 1.0 becomes 0.8 + 0.2·tanh(1) ≈ 0.952.
    if (a > knee) x = std::copysign(knee + range * std::tanh((a - knee) / range), x);
    s = x;
  }
}

}  // namespace sampledata::sounds
