// The instrument voices the music is arranged for.
#pragma once

#include "tools/sampledata/sounds/synth.h"

namespace sampledata::sounds::voices {

// Slow detuned saws under a low pass: the held chords.
inline Instrument Pad(float cutoff = 1400) {
  Instrument i;
  i.wave = Wave::Saw;
  i.unison = 3;
  i.detuneCents = 9;
  i.attack = 0.35f;
  i.decay = 1.0f;
  i.sustain = 0.8f;
  i.release = 0.7f;
  i.cutoff = cutoff;
  i.gain = 0.5f;
  return i;
}

// Bowed strings: brighter than the pad, with vibrato.
inline Instrument Strings() {
  Instrument i = Pad(2400);
  i.attack = 0.12f;
  i.release = 0.35f;
  i.vibratoRate = 5.2f;
  i.vibratoDepth = 0.08f;
  i.vibratoDelay = 0.2f;
  return i;
}

// A choir: soft triangles and breath.
inline Instrument Choir() {
  Instrument i;
  i.wave = Wave::Triangle;
  i.unison = 3;
  i.detuneCents = 7;
  i.breath = 0.25f;
  i.attack = 0.3f;
  i.decay = 1.0f;
  i.sustain = 0.85f;
  i.release = 0.6f;
  i.cutoff = 1800;
  i.vibratoRate = 4.6f;
  i.vibratoDepth = 0.1f;
  i.gain = 0.7f;
  return i;
}

inline Instrument Flute() {
  Instrument i;
  i.wave = Wave::Sine;
  i.breath = 0.18f;
  i.subOctave = 0;
  i.attack = 0.05f;
  i.decay = 0.4f;
  i.sustain = 0.85f;
  i.release = 0.12f;
  i.vibratoRate = 5.0f;
  i.vibratoDepth = 0.12f;
  i.vibratoDelay = 0.25f;
  return i;
}

// A bright pulse lead with a filter that opens on each note.
inline Instrument Lead(Wave wave = Wave::Pulse) {
  Instrument i;
  i.wave = wave;
  i.pulseWidth = 0.3f;
  i.attack = 0.008f;
  i.decay = 0.3f;
  i.sustain = 0.65f;
  i.release = 0.12f;
  i.cutoff = 2200;
  i.cutoffEnv = 2500;
  i.filterDecay = 0.15f;
  i.keyTrack = 0.5f;
  i.vibratoRate = 5.5f;
  i.vibratoDepth = 0.15f;
  i.vibratoDelay = 0.25f;
  i.gain = 0.55f;
  return i;
}

inline Instrument Brass() {
  Instrument i;
  i.wave = Wave::Saw;
  i.unison = 2;
  i.detuneCents = 6;
  i.attack = 0.03f;
  i.decay = 0.25f;
  i.sustain = 0.7f;
  i.release = 0.15f;
  i.cutoff = 700;
  i.cutoffEnv = 2600;
  i.filterDecay = 0.2f;
  i.keyTrack = 0.6f;
  i.gain = 0.55f;
  return i;
}

// Struck bells (frequency modulation at an inharmonic ratio).
inline Instrument Bell() {
  Instrument i;
  i.fmRatio = 3.5f;
  i.fmIndex = 2.2f;
  i.fmSustain = 0.2f;
  i.fmDecay = 0.25f;
  i.attack = 0.002f;
  i.decay = 0.7f;
  i.sustain = 0.0f;
  i.release = 0.5f;
  i.gain = 0.5f;
  return i;
}

inline Instrument Celesta() {
  Instrument i = Bell();
  i.fmRatio = 5.0f;
  i.fmIndex = 1.2f;
  i.decay = 0.4f;
  i.release = 0.3f;
  return i;
}

inline Instrument ElectricPiano() {
  Instrument i;
  i.fmRatio = 1.0f;
  i.fmIndex = 1.6f;
  i.fmSustain = 0.3f;
  i.fmDecay = 0.4f;
  i.attack = 0.003f;
  i.decay = 0.9f;
  i.sustain = 0.15f;
  i.release = 0.4f;
  i.gain = 0.6f;
  return i;
}

inline Instrument Marimba() {
  Instrument i;
  i.fmRatio = 4.0f;
  i.fmIndex = 1.4f;
  i.fmSustain = 0.0f;
  i.fmDecay = 0.03f;
  i.attack = 0.001f;
  i.decay = 0.18f;
  i.sustain = 0.0f;
  i.release = 0.12f;
  i.gain = 0.7f;
  return i;
}

inline Instrument Harp() {
  Instrument i;
  i.pluck = true;
  i.pluckDamping = 0.3f;
  i.attack = 0.001f;
  i.sustain = 1.0f;
  i.release = 0.4f;
  i.gain = 0.6f;
  return i;
}

inline Instrument Pizzicato() {
  Instrument i = Harp();
  i.pluckDamping = 0.9f;
  i.release = 0.1f;
  i.gain = 0.7f;
  return i;
}

// A round bass: a filtered saw with a sine under it.
inline Instrument Bass(float cutoff = 450) {
  Instrument i;
  i.wave = Wave::Saw;
  i.subOctave = 0.4f;
  i.attack = 0.004f;
  i.decay = 0.25f;
  i.sustain = 0.6f;
  i.release = 0.06f;
  i.cutoff = cutoff;
  i.cutoffEnv = 900;
  i.filterDecay = 0.08f;
  i.gain = 0.8f;
  return i;
}

// A hard square bass for the machines.
inline Instrument SquareBass() {
  Instrument i = Bass(600);
  i.wave = Wave::Square;
  i.cutoffEnv = 1800;
  i.filterDecay = 0.05f;
  i.resonance = 0.4f;
  return i;
}

// Power chords: two detuned saws, bright, short.
inline Instrument Guitar() {
  Instrument i;
  i.wave = Wave::Saw;
  i.unison = 2;
  i.detuneCents = 12;
  i.attack = 0.003f;
  i.decay = 0.2f;
  i.sustain = 0.55f;
  i.release = 0.05f;
  i.cutoff = 1600;
  i.cutoffEnv = 1500;
  i.filterDecay = 0.1f;
  i.resonance = 0.2f;
  i.gain = 0.4f;
  return i;
}

// The machines' arpeggio: a thin square, quickly closing.
inline Instrument Chip() {
  Instrument i;
  i.wave = Wave::Square;
  i.attack = 0.002f;
  i.decay = 0.08f;
  i.sustain = 0.3f;
  i.release = 0.03f;
  i.cutoff = 1800;
  i.cutoffEnv = 2500;
  i.filterDecay = 0.04f;
  i.gain = 0.35f;
  return i;
}

}  // namespace sampledata::sounds::voices
