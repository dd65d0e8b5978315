#include "tools/sampledata/sounds/effects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sampledata::sounds {

namespace {

using Mode = StateVariableFilter::Mode;

struct Env {
  double attack = 0.002;  // seconds of linear rise
  double tau = 0.1;       // time constant of the exponential fall after it
};

// The level at t of a part `length` seconds long: the envelope, ending at zero.
double EnvAt(double t, double length, Env e) {
  double a = t < e.attack ? t / e.attack : std::exp(-(t - e.attack) / e.tau);
  const double left = length - t;
  if (left < 0.004) a *= std::max(0.0, left / 0.004);
  return a;
}

// An effect under construction: parts are laid into one buffer, then the whole is
// brought to its level.
class Effect {
 public:
  Effect(double seconds, uint32_t seed) : buffer_(SecondsToSamples(seconds), 0.0f), random_(seed) {}

  // A tone gliding exponentially from hz0 to hz1, with an optional vibrato (depth as a
  // fraction of the frequency).
  void Sweep(double at, double length, double hz0, double hz1, Wave wave, float amp, Env env,
             double vibratoHz = 0, double vibratoDepth = 0) {
    Oscillator osc(wave);
    const int n = SecondsToSamples(length);
    const double ratio = std::pow(hz1 / hz0, 1.0 / std::max(1, n));
    double hz = hz0;
    const int64_t start = SecondsToSamples(at);
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double vib = vibratoHz > 0 ? 1.0 + vibratoDepth * Sine(vibratoHz * t) : 1.0;
      Add(start + i, osc.Next(hz * vib) * amp * static_cast<float>(EnvAt(t, length, env)));
      hz *= ratio;
    }
  }

  // Noise through a filter whose cutoff glides from cut0 to cut1; an optional tremolo
  // chops it (tearing, grinding).
  void Noise(double at, double length, Mode mode, double cut0, double cut1, float resonance, float amp, Env env,
             double tremoloHz = 0) {
    StateVariableFilter filter;
    const int n = SecondsToSamples(length);
    const double ratio = std::pow(cut1 / cut0, 1.0 / std::max(1, n));
    double cut = cut0;
    const int64_t start = SecondsToSamples(at);
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      float s = filter.Process(random_.Bipolar(), static_cast<float>(cut), resonance, mode);
      if (tremoloHz > 0) s *= 0.5f + 0.5f * Sine(tremoloHz * t);
      Add(start + i, s * amp * static_cast<float>(EnvAt(t, length, env)));
      cut *= ratio;
    }
  }

  void Note(double at, const Instrument& instrument, double key, double gate, float velocity) {
    MixInto(buffer_, RenderNote(instrument, key, gate, velocity, random_.Next()), SecondsToSamples(at), 1.0f,
            false);
  }

  void Hit(double at, Drum drum, float velocity) {
    MixInto(buffer_, RenderDrum(drum, velocity, random_.Next()), SecondsToSamples(at), 1.0f, false);
  }

  Random& Dice() { return random_; }

  // Brought to the given peak, starting and ending on silence.
  Buffer Finish(float peak) {
    const float p = Peak(buffer_);
    if (p > 0) {
      for (auto& s : buffer_) s *= peak / p;
    }
    const int fade = std::min<int>(SecondsToSamples(0.003), static_cast<int>(buffer_.size()));
    for (int i = 0; i < fade; ++i) buffer_[buffer_.size() - 1 - i] *= static_cast<float>(i) / fade;
    if (!buffer_.empty()) buffer_[0] = 0;
    return std::move(buffer_);
  }

 private:
  void Add(int64_t at, float s) {
    if (at >= 0 && at < static_cast<int64_t>(buffer_.size())) buffer_[at] += s;
  }

  Buffer buffer_;
  Random random_;
};

Instrument Bell() {
  Instrument b;
  b.fmRatio = 3.5f;
  b.fmIndex = 2.5f;
  b.fmSustain = 0.2f;
  b.fmDecay = 0.2f;
  b.attack = 0.001f;
  b.decay = 0.35f;
  b.sustain = 0.0f;
  b.release = 0.2f;
  return b;
}

Instrument Blip(Wave wave) {
  Instrument b;
  b.wave = wave;
  b.attack = 0.002f;
  b.decay = 0.05f;
  b.sustain = 0.5f;
  b.release = 0.02f;
  b.cutoff = 4000;
  return b;
}

// A metal ring: a few inharmonic sines struck together.
void Ring(Effect& e, double at, double hz, double length, float amp) {
  constexpr std::array<double, 4> ratio = {1.0, 1.48, 2.13, 2.9};
  for (size_t k = 0; k < ratio.size(); ++k)
    e.Sweep(at, length, hz * ratio[k], hz * ratio[k] * 0.995, Wave::Sine, amp / (k + 1.0f), {0.001, length / (2.5 + k)});
}

// 01: an attack is committed: a short rising whoosh into a tight thump.
Buffer StrikeConfirm() {
  Effect e(0.3, 101);
  e.Noise(0.0, 0.14, Mode::Band, 700, 3200, 0.5f, 0.6f, {0.06, 0.05});
  e.Sweep(0.1, 0.18, 140, 55, Wave::Sine, 0.9f, {0.002, 0.05});
  e.Hit(0.1, Drum::Click, 0.5f);
  return e.Finish(0.75f);
}

// 02: the sword of class 0: a bright swish and the blade's ring.
Buffer SwordSlash() {
  Effect e(0.5, 102);
  e.Noise(0.0, 0.2, Mode::Band, 1500, 6000, 0.55f, 0.8f, {0.05, 0.05});
  Ring(e, 0.08, 2400, 0.4, 0.25f);
  return e.Finish(0.75f);
}

// 03: class 2's quick blade: two short swishes and a tick.
Buffer QuickStabs() {
  Effect e(0.35, 103);
  e.Noise(0.0, 0.09, Mode::Band, 3000, 7000, 0.6f, 0.7f, {0.03, 0.025});
  e.Noise(0.12, 0.09, Mode::Band, 3300, 7500, 0.6f, 0.8f, {0.03, 0.025});
  e.Hit(0.2, Drum::Rim, 0.5f);
  return e.Finish(0.7f);
}

// 04: class 1's heavy blow: a low swing and a crunching thud.
Buffer HeavyBlow() {
  Effect e(0.6, 104);
  e.Noise(0.0, 0.22, Mode::Band, 300, 900, 0.4f, 0.6f, {0.12, 0.06});
  e.Hit(0.18, Drum::Kick, 1.0f);
  e.Noise(0.18, 0.3, Mode::Low, 1500, 400, 0.2f, 0.7f, {0.002, 0.06});
  return e.Finish(0.8f);
}

// 05: class 3's cleave: a long wide swing and a heavy impact.
Buffer Cleave() {
  Effect e(0.8, 105);
  e.Noise(0.0, 0.32, Mode::Band, 400, 2500, 0.6f, 0.7f, {0.2, 0.08});
  e.Hit(0.28, Drum::Kick, 1.0f);
  e.Hit(0.28, Drum::Snare, 0.7f);
  e.Noise(0.3, 0.5, Mode::Low, 300, 120, 0.1f, 0.5f, {0.01, 0.15});
  return e.Finish(0.8f);
}

// 06: class 4's spell (and the boss's): a rising glow that bursts.
Buffer MagicBlast() {
  Effect e(0.9, 106);
  e.Sweep(0.0, 0.32, 300, 1400, Wave::Triangle, 0.4f, {0.25, 0.2}, 9, 0.03);
  e.Sweep(0.0, 0.32, 450, 2100, Wave::Sine, 0.3f, {0.25, 0.2}, 11, 0.03);
  e.Noise(0.3, 0.6, Mode::Band, 4000, 800, 0.3f, 0.9f, {0.003, 0.15});
  e.Note(0.3, Bell(), 84, 0.1, 0.5f);
  e.Note(0.3, Bell(), 91, 0.1, 0.35f);
  return e.Finish(0.8f);
}

// 07: class 1's skill, the ground struck around the unit: a boom and a rumble.
Buffer Quake() {
  Effect e(1.2, 107);
  e.Hit(0.0, Drum::Boom, 1.0f);
  e.Noise(0.0, 1.15, Mode::Low, 260, 90, 0.2f, 0.9f, {0.03, 0.35}, 13);
  for (int i = 0; i < 7; ++i) e.Hit(0.08 + 0.1 * i + 0.03 * e.Dice().Unit(), Drum::Click, 0.5f - 0.05f * i);
  return e.Finish(0.85f);
}

// 08: strengthening and healing: a rising arpeggio of bells over a shimmer.
Buffer Blessing() {
  Effect e(0.95, 108);
  constexpr std::array<int, 6> keys = {72, 76, 79, 84, 88, 91};
  for (size_t i = 0; i < keys.size(); ++i) e.Note(0.06 * i, Bell(), keys[i], 0.05, 0.6f);
  e.Noise(0.0, 0.9, Mode::Band, 5000, 9000, 0.7f, 0.12f, {0.3, 0.3}, 23);
  return e.Finish(0.7f);
}

// One footstep: a low knock and a short scuff.
void Step(Effect& e, double at, double hz, double scuffCut, float amp) {
  e.Sweep(at, 0.08, hz * 1.3, hz, Wave::Sine, amp, {0.002, 0.025});
  e.Noise(at, 0.07, Mode::Low, scuffCut, scuffCut * 0.6, 0.1f, amp * 0.6f, {0.002, 0.02});
}

// 09: boots of classes 0, 1 and 3: two firm steps.
Buffer Footsteps() {
  Effect e(0.26, 109);
  Step(e, 0.0, 95, 1300, 0.8f);
  Step(e, 0.14, 90, 1200, 0.7f);
  return e.Finish(0.45f);
}

// 10: class 2's light feet: three quick taps.
Buffer LightSteps() {
  Effect e(0.22, 110);
  for (int i = 0; i < 3; ++i) e.Noise(0.07 * i, 0.05, Mode::Band, 2600, 2200, 0.5f, 0.8f - 0.15f * i, {0.002, 0.012});
  return e.Finish(0.4f);
}

// 11: class 4's robe: soft brushing.
Buffer RobeSwish() {
  Effect e(0.32, 111);
  e.Noise(0.0, 0.15, Mode::Band, 800, 1500, 0.2f, 0.8f, {0.05, 0.06});
  e.Noise(0.15, 0.16, Mode::Band, 900, 1600, 0.2f, 0.7f, {0.05, 0.06});
  return e.Finish(0.35f);
}

// 12: a bite: two clacks of teeth and a snarl.
Buffer Bite() {
  Effect e(0.3, 112);
  e.Hit(0.0, Drum::Rim, 0.8f);
  e.Hit(0.05, Drum::Rim, 1.0f);
  e.Sweep(0.0, 0.25, 120, 90, Wave::Saw, 0.35f, {0.01, 0.08}, 35, 0.15);
  e.Noise(0.04, 0.12, Mode::Band, 1800, 1200, 0.4f, 0.6f, {0.002, 0.04});
  return e.Finish(0.7f);
}

// 13: claws: three scratches, each lower.
Buffer Claws() {
  Effect e(0.36, 113);
  for (int i = 0; i < 3; ++i)
    e.Noise(0.09 * i, 0.1, Mode::Band, 6000 - 1200 * i, 2500 - 400 * i, 0.6f, 0.8f, {0.01, 0.03}, 90);
  return e.Finish(0.7f);
}

// 14: a growl and a blow.
Buffer GrowlHit() {
  Effect e(0.5, 114);
  Instrument growl;
  growl.wave = Wave::Saw;
  growl.cutoff = 600;
  growl.vibratoRate = 28;
  growl.vibratoDepth = 0.6f;
  growl.vibratoDelay = 0;
  growl.attack = 0.03f;
  growl.decay = 0.2f;
  growl.sustain = 0.3f;
  growl.release = 0.1f;
  e.Note(0.0, growl, 37, 0.3, 0.8f);
  e.Hit(0.12, Drum::Kick, 0.9f);
  return e.Finish(0.75f);
}

// 15: fire: a roaring burst with crackles.
Buffer FireBurst() {
  Effect e(0.8, 115);
  e.Noise(0.0, 0.3, Mode::Low, 500, 4000, 0.3f, 0.8f, {0.03, 0.3});
  e.Noise(0.3, 0.5, Mode::Low, 4000, 700, 0.3f, 0.7f, {0.001, 0.18});
  for (int i = 0; i < 14; ++i) e.Hit(0.05 + 0.6 * e.Dice().Unit(), Drum::Click, 0.3f + 0.4f * e.Dice().Unit());
  return e.Finish(0.8f);
}

// 16: ice: a crack and a scatter of glassy pings.
Buffer IceShatter() {
  Effect e(0.62, 116);
  e.Hit(0.0, Drum::Rim, 1.0f);
  e.Noise(0.0, 0.1, Mode::High, 3000, 3000, 0.1f, 0.6f, {0.001, 0.02});
  for (int i = 0; i < 12; ++i) {
    const double hz = 2800 + 4000 * e.Dice().Unit();
    e.Sweep(0.02 + 0.4 * e.Dice().Unit(), 0.15, hz, hz, Wave::Sine, 0.25f, {0.001, 0.04});
  }
  return e.Finish(0.7f);
}

// 17: lightning: a jittering buzz over crackling noise.
Buffer Zap() {
  Effect e(0.45, 117);
  for (int i = 0; i < 6; ++i) {
    const double hz = 70 + 90 * e.Dice().Unit();
    e.Sweep(0.06 * i, 0.09, hz, hz * 0.8, Wave::Square, 0.35f, {0.002, 0.05});
  }
  e.Noise(0.0, 0.42, Mode::High, 2000, 4000, 0.1f, 0.5f, {0.005, 0.15}, 47);
  return e.Finish(0.75f);
}

// 18: a clawing slash that tears.
Buffer TearingSlash() {
  Effect e(0.36, 118);
  e.Noise(0.0, 0.15, Mode::Band, 2000, 5000, 0.5f, 0.7f, {0.04, 0.05});
  e.Noise(0.1, 0.25, Mode::Band, 2500, 1500, 0.3f, 0.8f, {0.005, 0.06}, 80);
  return e.Finish(0.75f);
}

// 19: a heavy bash: lower and broader than a class's blow.
Buffer HeavyBash() {
  Effect e(0.55, 119);
  e.Hit(0.0, Drum::Kick, 1.0f);
  e.Hit(0.0, Drum::LowTom, 0.8f);
  e.Noise(0.0, 0.35, Mode::Low, 900, 200, 0.2f, 0.8f, {0.002, 0.08});
  return e.Finish(0.8f);
}

// 20: the common enemy's hit: a punch.
Buffer Punch() {
  Effect e(0.3, 120);
  e.Hit(0.0, Drum::Kick, 0.9f);
  e.Noise(0.0, 0.12, Mode::Band, 1200, 700, 0.3f, 0.8f, {0.001, 0.03});
  return e.Finish(0.75f);
}

// 21: a spike trap springs: a snap, the spikes' ring and a rattle.
Buffer SpikeTrap() {
  Effect e(0.55, 121);
  e.Hit(0.0, Drum::Click, 1.0f);
  e.Hit(0.01, Drum::Anvil, 0.7f);
  Ring(e, 0.01, 1900, 0.45, 0.3f);
  for (int i = 0; i < 5; ++i) e.Hit(0.08 + 0.04 * i, Drum::Rim, 0.35f - 0.05f * i);
  return e.Finish(0.8f);
}

// 22: a mechanism: a ratchet running down, then a clunk.
Buffer Ratchet() {
  Effect e(0.45, 122);
  for (int i = 0; i < 8; ++i) e.Sweep(0.03 * i, 0.02, 2400 - 150 * i, 1800 - 120 * i, Wave::Square, 0.3f, {0.001, 0.005});
  e.Hit(0.27, Drum::Anvil, 0.5f);
  e.Hit(0.27, Drum::Kick, 0.6f);
  return e.Finish(0.65f);
}

// 23: a stop trap binds: a chime cluster bending down over a cold hum.
Buffer Bind() {
  Effect e(0.95, 123);
  e.Sweep(0.0, 0.9, 1760, 1320, Wave::Sine, 0.3f, {0.005, 0.35});
  e.Sweep(0.0, 0.9, 1865, 1398, Wave::Sine, 0.3f, {0.005, 0.35});
  e.Sweep(0.0, 0.9, 2637, 1976, Wave::Sine, 0.2f, {0.005, 0.3});
  e.Sweep(0.05, 0.85, 110, 104, Wave::Triangle, 0.4f, {0.2, 0.4});
  return e.Finish(0.7f);
}

// 24: magic drained away: a wobbling tone sinking.
Buffer Drain() {
  Effect e(0.9, 124);
  e.Sweep(0.0, 0.85, 900, 180, Wave::Triangle, 0.6f, {0.03, 0.4}, 12, 0.06);
  e.Sweep(0.0, 0.85, 1350, 270, Wave::Sine, 0.3f, {0.03, 0.3}, 12, 0.06);
  return e.Finish(0.7f);
}

// 25: a laser: a short charge, then a ringing beam that falls away.
Buffer Laser() {
  Effect e(1.1, 125);
  e.Sweep(0.0, 0.12, 400, 2400, Wave::Sine, 0.4f, {0.1, 0.1});
  e.Sweep(0.1, 0.95, 1250, 1050, Wave::Saw, 0.3f, {0.005, 0.45}, 31, 0.02);
  e.Sweep(0.1, 0.95, 1260, 1060, Wave::Square, 0.2f, {0.005, 0.45}, 37, 0.02);
  e.Noise(0.1, 0.6, Mode::High, 4000, 4000, 0.1f, 0.2f, {0.005, 0.2});
  return e.Finish(0.7f);
}

// 26: a warp: a rising swirl ending in a ping.
Buffer Warp() {
  Effect e(0.9, 126);
  e.Sweep(0.0, 0.6, 200, 2000, Wave::Sine, 0.5f, {0.3, 0.3}, 17, 0.05);
  e.Noise(0.0, 0.6, Mode::Band, 400, 5000, 0.8f, 0.3f, {0.3, 0.3});
  e.Note(0.55, Bell(), 96, 0.05, 0.5f);
  return e.Finish(0.7f);
}

// 27: the dark boss casts: a slow swell of clashing low tones.
Buffer DarkCast() {
  Effect e(1.8, 127);
  Instrument drone;
  drone.wave = Wave::Saw;
  drone.unison = 3;
  drone.detuneCents = 14;
  drone.attack = 0.7f;
  drone.decay = 0.5f;
  drone.sustain = 0.6f;
  drone.release = 0.5f;
  drone.cutoff = 300;
  drone.cutoffEnv = 0;
  drone.resonance = 0.3f;
  for (int key : {38, 39, 44, 50}) e.Note(0.0, drone, key, 1.2, 0.5f);
  e.Noise(0.0, 1.3, Mode::Band, 200, 2500, 0.6f, 0.35f, {1.1, 0.15});
  e.Hit(1.1, Drum::Boom, 0.7f);
  return e.Finish(0.8f);
}

// 28: the dark boss strikes: a deep boom, a torn burst and a falling growl.
Buffer DarkStrike() {
  Effect e(1.0, 128);
  e.Hit(0.0, Drum::Boom, 1.0f);
  e.Noise(0.0, 0.5, Mode::Low, 3000, 300, 0.3f, 0.8f, {0.002, 0.12}, 60);
  e.Sweep(0.0, 0.9, 120, 40, Wave::Saw, 0.35f, {0.01, 0.3});
  return e.Finish(0.85f);
}

// 29: an item picked up: a bright two-note jingle.
Buffer ItemJingle() {
  Effect e(0.55, 129);
  e.Note(0.0, Bell(), 88, 0.06, 0.7f);
  e.Note(0.08, Bell(), 95, 0.08, 0.7f);
  e.Noise(0.08, 0.4, Mode::Band, 7000, 9000, 0.7f, 0.1f, {0.01, 0.1}, 31);
  return e.Finish(0.65f);
}

// 30: a sparkle: a quick rising run of plucked notes.
Buffer Sparkle() {
  Effect e(0.75, 130);
  Instrument harp;
  harp.pluck = true;
  harp.pluckDamping = 0.3f;
  harp.attack = 0.001f;
  harp.sustain = 1.0f;
  harp.release = 0.2f;
  constexpr std::array<int, 8> keys = {72, 74, 76, 79, 81, 84, 86, 88};
  for (size_t i = 0; i < keys.size(); ++i) e.Note(0.045 * i, harp, keys[i], 0.3, 0.6f);
  return e.Finish(0.65f);
}

// 31: a torch switch: the lever's clunk, then the flame catching.
Buffer TorchSwitch() {
  Effect e(0.9, 131);
  e.Hit(0.0, Drum::Click, 0.8f);
  e.Hit(0.0, Drum::LowTom, 0.6f);
  e.Noise(0.15, 0.7, Mode::Low, 300, 2500, 0.2f, 0.7f, {0.15, 0.25});
  for (int i = 0; i < 8; ++i) e.Hit(0.25 + 0.5 * e.Dice().Unit(), Drum::Click, 0.25f);
  return e.Finish(0.7f);
}

// 32: stone grinding: a low rumble, chopped.
Buffer StoneGrind() {
  Effect e(1.0, 132);
  e.Noise(0.0, 0.95, Mode::Low, 180, 140, 0.3f, 1.0f, {0.1, 0.6}, 19);
  e.Noise(0.0, 0.95, Mode::Band, 900, 700, 0.2f, 0.3f, {0.1, 0.5}, 27);
  e.Hit(0.8, Drum::Kick, 0.5f);
  return e.Finish(0.75f);
}

// 33: an ambush: a clashing brass stab and a crack.
Buffer Ambush() {
  Effect e(0.7, 133);
  Instrument brass;
  brass.wave = Wave::Saw;
  brass.unison = 2;
  brass.detuneCents = 8;
  brass.attack = 0.01f;
  brass.decay = 0.15f;
  brass.sustain = 0.5f;
  brass.release = 0.3f;
  brass.cutoff = 900;
  brass.cutoffEnv = 3000;
  brass.filterDecay = 0.15f;
  for (int key : {57, 63, 64, 70}) e.Note(0.0, brass, key, 0.25, 0.6f);
  e.Hit(0.0, Drum::Snare, 1.0f);
  e.Hit(0.0, Drum::Crash, 0.5f);
  return e.Finish(0.8f);
}

// 34: a menu choice confirmed: a crisp upward blip.
Buffer Confirm() {
  Effect e(0.14, 134);
  e.Note(0.0, Blip(Wave::Square), 84, 0.035, 0.5f);
  e.Note(0.05, Blip(Wave::Square), 91, 0.05, 0.5f);
  return e.Finish(0.55f);
}

// 35: the command menu opens: a soft pop.
Buffer MenuOpen() {
  Effect e(0.1, 135);
  e.Sweep(0.0, 0.09, 1300, 650, Wave::Sine, 0.8f, {0.002, 0.03});
  e.Hit(0.0, Drum::Click, 0.3f);
  return e.Finish(0.5f);
}

// 36: a pole set down: a wooden knock.
Buffer WoodKnock() {
  Effect e(0.3, 136);
  e.Noise(0.0, 0.12, Mode::Band, 650, 600, 0.9f, 1.0f, {0.001, 0.03});
  e.Sweep(0.0, 0.15, 210, 170, Wave::Sine, 0.6f, {0.001, 0.04});
  e.Noise(0.11, 0.12, Mode::Band, 600, 560, 0.9f, 0.5f, {0.001, 0.025});
  return e.Finish(0.65f);
}

// 37: darkness set down: a falling dark whoosh over a low hum.
Buffer DarknessFalls() {
  Effect e(1.0, 137);
  e.Noise(0.0, 0.9, Mode::Band, 3000, 200, 0.6f, 0.7f, {0.15, 0.3});
  e.Sweep(0.0, 0.95, 62, 55, Wave::Triangle, 0.6f, {0.35, 0.3});
  e.Sweep(0.0, 0.95, 93, 82, Wave::Sine, 0.3f, {0.35, 0.3});
  return e.Finish(0.7f);
}

// 38: cancel: a softer downward blip.
Buffer Cancel() {
  Effect e(0.14, 138);
  e.Note(0.0, Blip(Wave::Triangle), 79, 0.035, 0.5f);
  e.Note(0.05, Blip(Wave::Triangle), 72, 0.05, 0.5f);
  return e.Finish(0.5f);
}

constexpr std::array<Buffer (*)(), kEffectCount> kEffects = {
    StrikeConfirm, SwordSlash, QuickStabs, HeavyBlow, Cleave, MagicBlast, Quake, Blessing,
    Footsteps, LightSteps, RobeSwish, Bite, Claws, GrowlHit, FireBurst, IceShatter,
    Zap, TearingSlash, HeavyBash, Punch, SpikeTrap, Ratchet, Bind, Drain,
    Laser, Warp, DarkCast, DarkStrike, ItemJingle, Sparkle, TorchSwitch, StoneGrind,
    Ambush, Confirm, MenuOpen, WoodKnock, DarknessFalls, Cancel,
};

}  // namespace

Buffer RenderEffect(int number) {
  if (number < 1 || number > kEffectCount) return {};
  return kEffects[number - 1]();
}

}  // namespace sampledata::sounds
