/*
 * Builds the game's music as note data rather than audio. Each composer function starts a Piece
 * with Begin, adds tracks with NewTrack or NewDrums, then writes parts into each track's intro and
 * body from short strings of scale degrees in a Key. Times are counted in beats, four to a bar,
 * and the parts are laid out to line up with the intro and body lengths handed to Begin. The
 * composers keep Track references while they add more tracks, so Begin reserves room for the track
 * list and NewTrack enforces the cap. kMusic pairs each output file name and loop position with
 * its composer, and ComposeMusic runs the composer and stamps those two fields onto the result.
 */
#include "tools/sampledata/sounds/music.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "tools/sampledata/sounds/instruments.h"

namespace sampledata::sounds {

namespace {

constexpr double kBar = 4;  // every piece is in four beats to the bar

// Pieces hold their tracks by reference while they add more, so the track list never
// grows past the room Begin made for it.
constexpr size_t kMaxTracks = 16;

// Appends a track with the given instrument, track gain, echo and reverb (the last two default to
// none) and returns a reference into p.tracks. That reference stays valid only because Begin
// reserved kMaxTracks slots: a push_back beyond the capacity would reallocate the vector and leave
// every Track& the composer already holds dangling, so the count is checked before pushing.
Track& NewTrack(Piece& p, const Instrument& instrument, float gain, float echo = 0, float reverb = 0) {
  // At exactly kMaxTracks the vector is full; one more push is the reallocating one.
  if (p.tracks.size() == kMaxTracks) {
    // Too many tracks is a mistake in a composer rather than an input error, so the tool stops
    // with a message instead of returning a track that would invalidate the others.
    std::fprintf(stderr, "sample sounds: a piece has more than %zu tracks\n", kMaxTracks);
    std::abort();
  }
  Track t;
  t.instrument = instrument;
  t.gain = gain;
  t.echo = echo;
  t.reverb = reverb;
  // back() after the push is the element just added, which is what the caller gets a reference to.
  p.tracks.push_back(std::move(t));
  return p.tracks.back();
}

// A drum track carries a default Instrument and no echo, only its reverb; the drums flag set here
// is the only thing that tells it apart from a melodic track. The returned reference obeys the
// same reservation rule as NewTrack.
Track& NewDrums(Piece& p, float gain, float reverb = 0) {
  Track& t = NewTrack(p, Instrument{}, gain, 0, reverb);
  t.drums = true;
  return t;
}

// A fresh piece with room for its tracks.
Piece Begin(double introBeats, double bodyBeats) {
  Piece p;
  // This reservation is what keeps NewTrack's references valid, so every composer must start from
  // Begin. Returning p by value keeps the same buffer, since moving a vector takes its storage
  // along.
  p.tracks.reserve(kMaxTracks);
  // Both lengths are in beats: Begin(1 * kBar, 16 * kBar) gives a 4-beat intro and a 64-beat body,
  // while Begin(2, ...) gives a pickup of only two beats.
  p.introBeats = introBeats;
  p.bodyBeats = bodyBeats;
  return p;
}

// The title (interval): calm and wide. One bar of a harp climbing over a swell, then a
// flute theme over strings; soft drums join in the second half.
Piece Interval() {
  Piece p = Begin(1 * kBar, 16 * kBar);
  p.loudness = 0.11f;
  p.reverbSize = 1.3f;
  const Key key{62, kMajor};  // D major
  // Sixteen degrees at kBar beats per chord give 16 × 4 = 64 beats, the whole body.
  const std::string chords = "1 5 6 3 4 1 4 5 1 5 6 3 4 5 1 5";
  Track& pad = NewTrack(p, voices::Strings(), 0.32f, 0, 0.5f);
  Track& harp = NewTrack(p, voices::Harp(), 0.45f, 0.3f, 0.3f);
  Track& bass = NewTrack(p, voices::Bass(300), 0.55f);
  Track& flute = NewTrack(p, voices::Flute(), 0.5f, 0.25f, 0.4f);
  Track& drums = NewDrums(p, 0.5f, 0.25f);

  // The one-bar intro holds a single chord '1' for kBar beats; the arpeggio's sixteen steps of
  // 0.25 beats fill that same bar.
  AddPad(pad.intro, key, "1", kBar, 0, -1, 0.5f);
  AddArpeggio(harp.intro, key, "1", kBar, 0, -1, "0 1 2 3 4 5 6 7 8 7 6 5 4 3 4 5", 0.25, 2, 0.6f);
  AddDrums(drums.intro, Drum::Boom, "x", kBar, 0, 1, 0.6f);

  AddPad(pad.body, key, chords, kBar, 0, -1, 0.45f);
  AddArpeggio(harp.body, key, chords, kBar, 0, -1, "0 1 2 3 4 3 2 1", 0.5, 2, 0.5f);
  AddBass(bass.body, key, chords, kBar, 0, -2, "x---5---", 0.5, 0.7f);
  // Each group between bars is eight tokens at 0.5 beats, which is one bar, and the sixteen groups
  // run the full 64-beat body.
  AddMelody(flute.body, key, 0,
            "3 - - 4 5 - 3 - | 2 - - 1 7, - 5, - | 6, - 1 - 3 - 6 - | 5 - - - 3 - - - |"
            "4 - 5 - 6 - 1' - | 5 - - 3 2 - 1 - | 6 - 5 - 4 - 6 - | 5 - - - - - . . |"
            "3 - - 4 5 - 1' - | 7 - - 6 5 - 2 - | 1' - 7 - 6 - 1' - | 7 - - - 5 - - - |"
            "6 - 1' - 2' - 1' - | 7 - 6 - 5 - 2 - | 3 - 2 - 1 - - - | . . 5, 6, 7, - 2 -",
            0, 0.5, 0.7f);
  // A single crash with a 16-bar step sounds once, at the top of the body. Kick and shaker start
  // at 8 * kBar = 32 beats and repeat their one-bar pattern eight times, which ends at beat 64.
  AddDrums(drums.body, Drum::Crash, "x", 16 * kBar, 0, 1, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x...x...", 0.5, 8 * kBar, 8, 0.5f);
  AddDrums(drums.body, Drum::Shaker, "..o...o.", 0.5, 8 * kBar, 8, 0.5f);
  return p;
}

// "Miracle of the stars": a long exposition. Bells scatter over a pad, a flute states
// the two themes, harp and bass join, the strings take the first theme an octave up
// while the drums build; the body is both themes in full.
Piece Hoshinokiseki() {
  // Thirty-two intro bars make 128 beats, split below into four sections of eight bars, each 32
  // beats long.
  Piece p = Begin(32 * kBar, 16 * kBar);
  p.loudness = 0.11f;
  p.reverbSize = 1.4f;
  p.echoBeats = 0.75;
  const Key key{65, kMajor};  // F major
  const std::string a = "1 5 6 4 1 5 4 5";
  const std::string b = "6 3 4 1 2 4 5s 5";
  const std::string themeA =
      "5 - - - 3 - 5 - | 6 - 5 - 2 - - - | 1 - 2 - 3 - 6 - | 5 - - 4 3 - 1 - |"
      "5 - - - 3 - 5 - | 6 - 5 - 2' - 1' - | 1' - 6 - 4 - 6 - | 5 - - - - - . .";
  const std::string themeB =
      "6 - - 5 6 - 1' - | 7 - - 6 5 - 3 - | 4 - 5 - 6 - 1' - | 3' - - 2' 1' - 5 - |"
      "4 - 6 - 2' - 1' - | 6 - 5 - 4 - 6 - | 5 - - - 1' - - - | 7 - - - 2' - - -";
  Track& pad = NewTrack(p, voices::Pad(1100), 0.35f, 0, 0.5f);
  Track& bells = NewTrack(p, voices::Celesta(), 0.35f, 0.4f, 0.4f);
  Track& flute = NewTrack(p, voices::Flute(), 0.5f, 0.25f, 0.4f);
  Track& harp = NewTrack(p, voices::Harp(), 0.4f, 0.2f, 0.3f);
  Track& bass = NewTrack(p, voices::Bass(280), 0.38f);
  Track& strings = NewTrack(p, voices::Strings(), 0.45f, 0, 0.5f);
  Track& drums = NewDrums(p, 0.45f, 0.2f);

  // Intro: A A B A, thirty-two bars, each eight a little fuller than the last.
  const double eight = 8 * kBar;
  const std::array<float, 4> swell = {0.3f, 0.38f, 0.46f, 0.56f};
  const std::array<const std::string*, 4> introChords = {&a, &a, &b, &a};
  // Section s starts at s * eight beats, so the pads begin at 0, 32, 64 and 96 with swell rising
  // at each one; introChords points at a and b, which outlive the loop.
  for (int s = 0; s < 4; ++s) AddPad(pad.intro, key, *introChords[s], kBar, s * eight, -1, swell[s]);
  // Bells sparkle only over the first two sections, starting at 0 and at eight = 32 beats.
  AddSparkles(bells.intro, key, a, kBar, 0, 1, 0.5, 0.4f, 7, 0.5f);
  AddSparkles(bells.intro, key, a, kBar, eight, 1, 0.5, 0.2f, 8, 0.45f);
  // The flute enters in the second section with theme A and takes theme B in the third; each theme
  // is eight bars of half-beat tokens, one section long.
  AddMelody(flute.intro, key, 0, themeA, eight, 0.5, 0.55f);
  AddMelody(flute.intro, key, 0, themeB, 2 * eight, 0.5, 0.6f);
  AddArpeggio(harp.intro, key, b, kBar, 2 * eight, -1, "0 1 2 3 4 3 2 1", 0.5, 2, 0.4f);
  AddArpeggio(harp.intro, key, a, kBar, 3 * eight, -1, "0 1 2 3 4 3 2 1", 0.5, 2, 0.5f);
  AddBass(bass.intro, key, b, kBar, 2 * eight, -2, "x-------", 0.5, 0.55f);
  AddBass(bass.intro, key, a, kBar, 3 * eight, -2, "x---5---", 0.5, 0.65f);
  // The strings restate theme A in the last section with 1 where the flute had 0, the octave up
  // from the header.
  AddMelody(strings.intro, key, 1, themeA, 3 * eight, 0.5, 0.5f);
  AddDrums(drums.intro, Drum::Crash, "x", eight, 3 * eight, 1, 0.3f);
  // Seven one-bar kicks from beat 96 stop at 124, leaving the final bar (4 * eight - kBar = 124)
  // to the tom fill, in which the high and low toms alternate on steps 4 to 7.
  AddDrums(drums.intro, Drum::Kick, "x.......", 0.5, 3 * eight, 7, 0.45f);
  AddDrums(drums.intro, Drum::HighTom, "....x.x.", 0.5, 4 * eight - kBar, 1, 0.5f);
  AddDrums(drums.intro, Drum::LowTom, ".....x.x", 0.5, 4 * eight - kBar, 1, 0.55f);

  // Body: A B with everything.
  const std::string body = a + " " + b;
  // body joins a and b into sixteen chords, 64 beats, and the themes are joined with " | " so the
  // bar separator stays between them.
  AddPad(pad.body, key, body, kBar, 0, -1, 0.5f);
  AddMelody(strings.body, key, 0, themeA + " | " + themeB, 0, 0.5, 0.65f);
  // The bells double the strings' body line with 1 instead of 0.
  AddMelody(bells.body, key, 1, themeA + " | " + themeB, 0, 0.5, 0.35f);
  AddArpeggio(harp.body, key, body, kBar, 0, -1, "0 1 2 3 4 3 2 1", 0.5, 2, 0.5f);
  AddBass(bass.body, key, body, kBar, 0, -2, "x---x-5-", 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", eight, 0, 2, 0.3f);
  AddDrums(drums.body, Drum::Kick, "x.....x.", 0.5, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::Snare, "....x...", 0.5, 0, 16, 0.4f);
  AddDrums(drums.body, Drum::ClosedHat, "o.o.o.o.", 0.5, 0, 16, 0.45f);
  return p;
}

// "Eternity", the first map: bright and on its way. Drums and a plucked arpeggio set off,
// a flute gives the theme; the body hands it to a pulse lead and adds the second theme.
Piece Eikyu() {
  Piece p = Begin(12 * kBar, 16 * kBar);
  p.loudness = 0.13f;
  const Key key{67, kMajor};  // G major
  const std::string a = "1 4 6 5 1 4 2 5";
  const std::string b = "4 5 3 6 4 5 1 5";
  const std::string themeA =
      "1 - 3 - 5 - 3 5 | 6 - 5 - 4 - 1' - | 3 - - 5 1' - 7 6 | 5 - - - 2 - - - |"
      "1 - 3 - 5 - 1' - | 2' - 1' - 6 - 4 - | 6 - 5 - 4 - 2 - | 5 - - - . . 5 6";
  const std::string themeB =
      "1' - - 7 6 - 4 - | 7 - - 6 5 - 2 - | 5 - 7 - 2' - 7 - | 1' - - - 6 - 5 - |"
      "4 - 6 - 1' - 3' - | 2' - 1' - 7 - 5 - | 3 - 5 - 1' - 3' - | 2' - - - 7 - 5 -";
  Track& pad = NewTrack(p, voices::Strings(), 0.25f, 0, 0.3f);
  Track& arp = NewTrack(p, voices::Harp(), 0.4f, 0.25f, 0.1f);
  Track& bass = NewTrack(p, voices::Bass(), 0.45f);
  Track& flute = NewTrack(p, voices::Flute(), 0.5f, 0.2f, 0.3f);
  Track& lead = NewTrack(p, voices::Lead(), 0.45f, 0.2f, 0.2f);
  Track& drums = NewDrums(p, 0.55f, 0.1f);

  // Twelve intro bars are 48 beats: four lead-in chords plus the eight of a. The bass enters at
  // beat 8 with ten chords that end at 48, and pad and flute wait until beat 16 so their eight
  // bars also end at 48.
  const std::string introChords = "1 4 1 5 " + a;
  AddArpeggio(arp.intro, key, introChords, kBar, 0, -1, "0 2 1 2 0 2 1 2", 0.5, 1.5, 0.45f);
  AddBass(bass.intro, key, "1 5 " + a, kBar, 2 * kBar, -2, "x-x.5-x.", 0.5, 0.6f);
  AddPad(pad.intro, key, a, kBar, 4 * kBar, -1, 0.4f);
  AddMelody(flute.intro, key, 0, themeA, 4 * kBar, 0.5, 0.6f);
  AddDrums(drums.intro, Drum::Kick, "x...x...", 0.5, 0, 12, 0.55f);
  // The hats run only 11 of the 12 bars so the last bar, from 11 * kBar = 44 beats, belongs to the
  // snare fill; the backbeat snare's 7 repeats cover bars 4 to 10.
  AddDrums(drums.intro, Drum::ClosedHat, "oooooooo", 0.5, 0, 11, 0.5f);
  AddDrums(drums.intro, Drum::Snare, "..x...x.", 0.5, 4 * kBar, 7, 0.45f);
  AddDrums(drums.intro, Drum::Snare, "..o.oxxX", 0.5, 11 * kBar, 1, 0.55f);

  const std::string body = a + " " + b;
  AddPad(pad.body, key, body, kBar, 0, -1, 0.45f);
  AddArpeggio(arp.body, key, body, kBar, 0, -1, "0 2 1 2 0 2 1 2", 0.5, 1.5, 0.45f);
  AddBass(bass.body, key, body, kBar, 0, -2, "x-x.5-x.", 0.5, 0.7f);
  // The flute's theme A from the intro passes to the pulse lead, which continues into theme B over
  // the sixteen body chords.
  AddMelody(lead.body, key, 0, themeA + " | " + themeB, 0, 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x...x.x.", 0.5, 0, 16, 0.6f);
  AddDrums(drums.body, Drum::Snare, "..x...x.", 0.5, 0, 16, 0.5f);
  AddDrums(drums.body, Drum::ClosedHat, "oooooooo", 0.5, 0, 16, 0.5f);
  return p;
}

// The dungeon: slow and cold. A low drone, a bell line lost in echoes, and drops of water
// falling where they will.
Piece Dungeon() {
  // No intro, so the 64-beat body is the whole loop; bpm 76 replaces the piece's default tempo,
  // with a longer echo and larger reverb.
  Piece p = Begin(0, 16 * kBar);
  p.bpm = 76;
  p.loudness = 0.09f;
  p.echoBeats = 1.5;
  p.echoFeedback = 0.45f;
  p.reverbSize = 1.5f;
  const Key key{62, kMinor};  // D minor
  const std::string chords = "1 6 4 5M 1 6 4 5M";
  Track& drone = NewTrack(p, voices::Pad(500), 0.45f, 0, 0.4f);
  Track& bass = NewTrack(p, voices::Bass(200), 0.35f, 0, 0.2f);
  Track& bell = NewTrack(p, voices::Bell(), 0.4f, 0.6f, 0.6f);
  Track& drops = NewTrack(p, voices::Celesta(), 0.2f, 0.7f, 0.6f);
  Track& drums = NewDrums(p, 0.5f, 0.5f);

  // Each chord lasts 2 * kBar = 8 beats, so eight chords cover the 64 beats; the bass pattern is
  // eight 1-beat steps, exactly one chord.
  AddPad(drone.body, key, chords, 2 * kBar, 0, -1, 0.5f);
  AddBass(bass.body, key, chords, 2 * kBar, 0, -2, "x-------", 1, 0.55f);
  // Sixteen groups of four 1-beat tokens, one bar each, over the eight 8-beat chords.
  AddMelody(bell.body, key, 0,
            "5 - 4 3 | 1 - - - | 3 - 1 6, | 5, - - - | 4 - 6 - | 1' - 7 6 | #7 - - - | 5 - - - |"
            "1' 7 6 5 | 5 - - - | 3 4 5 6 | 6 - - - | 4 3 2 1 | 1 - - - | #7, - 2 - | 5, - - -",
            0, 1, 0.6f);
  // The drops follow the same chords at the same 8-beat length.
  AddSparkles(drops.body, key, chords, 2 * kBar, 0, 2, 1, 0.18f, 31, 0.5f);
  // Boom on the first step and low tom on the seventh of each eight-beat pattern; eight repeats
  // make 64 beats.
  AddDrums(drums.body, Drum::Boom, "x.......", 1, 0, 8, 0.4f);
  AddDrums(drums.body, Drum::LowTom, "......o.", 1, 0, 8, 0.35f);
  return p;
}

// "Answering the attack": a fast battle. Chugging guitars, a running bass and a saw lead.
Piece Ousen() {
  Piece p = Begin(2 * kBar, 16 * kBar);
  p.loudness = 0.14f;
  p.echoBeats = 0.5;
  const Key key{64, kMinor};  // E minor
  const std::string a = "1 1 6 7 1 1 4 5M";
  const std::string b = "6 7 1 1 6 7 4 5M";
  Track& guitar = NewTrack(p, voices::Guitar(), 0.4f, 0, 0.1f);
  Track& bass = NewTrack(p, voices::Bass(500), 0.45f);
  Track& lead = NewTrack(p, voices::Lead(Wave::Saw), 0.55f, 0.25f, 0.2f);
  Track& drums = NewDrums(p, 0.55f, 0.1f);

  // Two-bar intro: guitar stab, bass and crash fill the first bar, and the sixteen quarter-beat
  // snare steps starting at kBar fill the second.
  AddStabs(guitar.intro, key, "1", kBar, 0, -1, "x", kBar, 0.9, 0.7f);
  AddBass(bass.intro, key, "1 1", kBar, 0, -2, "xxxxxxxx", 0.5, 0.6f);
  AddDrums(drums.intro, Drum::Crash, "x", kBar, 0, 1, 0.4f);
  AddDrums(drums.intro, Drum::Kick, "x...x...", 0.5, 0, 1, 0.6f);
  AddDrums(drums.intro, Drum::Snare, "ooooooooxxxxXXXX", 0.25, kBar, 1, 0.5f);

  const std::string body = a + " " + b;
  // The guitar's power chords come from two AddBass calls with the same rhythm at octave -1, one
  // written with 'x' and one with '5'.
  AddBass(guitar.body, key, body, kBar, 0, -1, "x.xxx.xx", 0.5, 0.6f);
  AddBass(guitar.body, key, body, kBar, 0, -1, "5.555.55", 0.5, 0.5f);
  AddBass(bass.body, key, body, kBar, 0, -2, "xxxxxxox", 0.5, 0.65f);
  AddMelody(lead.body, key, 0,
            "1 - 5, - 1 - 2 3 | 5 - 3 - 2 - 1 - | 3 - 1 - 6, - 1 - | 2 - 7, - 5, - 7, - |"
            "1 - 5 - 1' - 7 6 | 5 - - - 3 - 5 - | 4 - 6 - 1' - 6 - | #7 - - - 2' - - - |"
            "1' - - 7 6 - 3 - | 2' - - 1' 7 - 5 - | 3' - 2' 1' 7 - 5 - | 1' - - - - - . . |"
            "6 - 1' - 3' - 1' - | 7 - 2' - 4' - 2' - | 1' - 6 - 4 - 6 - | #7 - - - 5 - #7 -",
            0, 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x..xx...", 0.5, 0, 16, 0.65f);
  AddDrums(drums.body, Drum::Snare, "..x...x.", 0.5, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::ClosedHat, "oooooooo", 0.5, 0, 16, 0.45f);
  return p;
}

// "The critical point": suspense. A plucked ostinato and a pulsing bass alone, then strings
// and drums, then a slow line over a turn to the flat second.
Piece Rinkai() {
  Piece p = Begin(8 * kBar, 16 * kBar);
  p.loudness = 0.12f;
  p.echoBeats = 0.75;
  const Key key{60, kMinor};  // C minor
  const std::string a = "1 1 6 6 4 4 5M 5M";
  const std::string b = "1 1 b2M b2M 4 4 5M 5M";
  Track& ostinato = NewTrack(p, voices::Pizzicato(), 0.5f, 0.2f, 0.1f);
  Track& bass = NewTrack(p, voices::Bass(350), 0.45f);
  Track& strings = NewTrack(p, voices::Strings(), 0.3f, 0, 0.4f);
  Track& lead = NewTrack(p, voices::Lead(Wave::Saw), 0.5f, 0.3f, 0.3f);
  Track& drums = NewDrums(p, 0.5f, 0.2f);

  // Eight intro bars are 32 beats, which a's eight chords fill. Strings, toms and kick join at
  // beat 16 for four bars, and the snare roll takes the last bar from 7 * kBar = 28.
  AddArpeggio(ostinato.intro, key, a, kBar, 0, 0, "0 2 1 2 0 2 1 2", 0.5, 1, 0.55f);
  AddBass(bass.intro, key, a, kBar, 0, -2, "x.x.x.x.", 0.5, 0.55f);
  AddPad(strings.intro, key, "1 6 4 5M", kBar, 4 * kBar, -1, 0.45f);
  AddDrums(drums.intro, Drum::LowTom, "x..x..x.", 0.5, 4 * kBar, 4, 0.5f);
  AddDrums(drums.intro, Drum::Kick, "x.......", 0.5, 4 * kBar, 4, 0.5f);
  AddDrums(drums.intro, Drum::Snare, "........oooxxxXX", 0.25, 7 * kBar, 1, 0.5f);

  const std::string body = a + " " + b;
  AddArpeggio(ostinato.body, key, body, kBar, 0, 0, "0 2 1 2 0 2 1 2", 0.5, 1, 0.55f);
  AddBass(bass.body, key, body, kBar, 0, -2, "x.x.x.x.", 0.5, 0.6f);
  AddPad(strings.body, key, body, kBar, 0, -1, 0.45f);
  // Sixteen groups of four 1-beat tokens, one bar per body chord; the b2' group is bar 11, which
  // lands on b's first 'b2M' chord (a takes bars 1 to 8).
  AddMelody(lead.body, key, 0,
            "5 - - - | 6 - 5 - | 1' - - - | 7 - 6 - | 4 - - - | 6 - 1' - | 7 - #7 - | 2' - - - |"
            "1' - - - | 3' - 2' - | b2' - - - | 1' - 6 - | 1' - 4' - | 3' - 2' - | #7 - - - | 5 - 2' -",
            0, 1, 0.65f);
  AddDrums(drums.body, Drum::LowTom, "x..x..x.", 0.5, 0, 16, 0.5f);
  AddDrums(drums.body, Drum::Kick, "x.......", 0.5, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::Snare, "....x...", 0.5, 0, 16, 0.45f);
  AddDrums(drums.body, Drum::ClosedHat, "o.o.o.o.", 0.5, 0, 16, 0.4f);
  return p;
}

// "The machines run amok": a ticking start, then square-wave riffs over four on the floor
// with anvils; the second half gives a saw lead the long notes.
Piece KikaiNoBousou() {
  Piece p = Begin(6 * kBar, 16 * kBar);
  p.loudness = 0.13f;
  p.echoBeats = 0.75;
  const Key key{57, kPhrygian};  // A phrygian
  const std::string introChords = "1 1 2 2 1 7";
  const std::string a = "1 1 2 2 1 1 7 7";
  const std::string b = "6 6 7 7 1 1 2 2";
  Track& riff = NewTrack(p, voices::Chip(), 1.2f, 0.2f, 0.05f);
  // riff and arp both use Chip but stay separate tracks because gain, echo and reverb are set per
  // track.
  Track& arp = NewTrack(p, voices::Chip(), 0.4f, 0.25f, 0.05f);
  Track& bass = NewTrack(p, voices::SquareBass(), 0.4f);
  Track& lead = NewTrack(p, voices::Lead(Wave::Saw), 0.6f, 0.25f, 0.15f);
  Track& drums = NewDrums(p, 0.55f, 0.1f);

  // Six intro bars are 24 beats: clicks and anvil run all six, the bass enters at bar 2 with four
  // chords, arpeggio and kick play bars 4 and 5, and the snare roll fills bar 5 from beat 20.
  AddDrums(drums.intro, Drum::Click, "xoooxoooxoooxooo", 0.25, 0, 6, 0.6f);
  AddDrums(drums.intro, Drum::Anvil, "......x.", 0.5, 0, 6, 0.35f);
  AddBass(bass.intro, key, "2 2 1 7", kBar, 2 * kBar, -2, "xxoxxxox", 0.5, 0.6f);
  AddArpeggio(arp.intro, key, "1 7", kBar, 4 * kBar, 0, "0 1 2 3 2 1 0 1", 0.25, 0.8, 0.5f);
  AddDrums(drums.intro, Drum::Kick, "x...x...x...x...", 0.25, 4 * kBar, 2, 0.6f);
  AddDrums(drums.intro, Drum::Snare, "........xxxxXXXX", 0.25, 5 * kBar, 1, 0.5f);

  const std::string body = a + " " + b;
  // The riff is eight bars of half-beat tokens, 32 beats, so it covers only the first half of the
  // body.
  AddMelody(riff.body, key, 1,
            "1 . 1 3 . 1 5 3 | 1 . 1 3 . 1 6 5 | 2 . 2 4 . 2 6 4 | 2 . 2 4 . 2 7 6 |"
            "1 . 1 3 . 1 5 3 | 1 . 1 3 . 1 1' 7 | 7, . 7, 2 . 7, 4 2 | 7, . 7, 2 4 5 6 7",
            0, 0.5, 0.6f);
  // The lead starts at 8 * kBar = 32 beats and its eight bars end at 64, taking over the second
  // half.
  AddMelody(lead.body, key, 1,
            "3 - - - 1 - - - | 3 - 2 - 1 - 6, - | 4 - - - 2 - - - | 7, - 2 - 4 - 2 - |"
            "5 - - - 3 - - - | 1 - 3 - 5 - 3 - | 4 - - - 2 - - - | 6 - 4 - 2 - 7, -",
            8 * kBar, 0.5, 0.65f);
  AddArpeggio(arp.body, key, body, kBar, 0, 0, "0 1 2 3 2 1 0 1", 0.25, 0.8, 0.45f);
  AddBass(bass.body, key, body, kBar, 0, -2, "xxoxxxox", 0.5, 0.65f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x...x...x...x...", 0.25, 0, 16, 0.65f);
  AddDrums(drums.body, Drum::Snare, "....x.......x...", 0.25, 0, 16, 0.5f);
  AddDrums(drums.body, Drum::Click, "xoxoxoxoxoxoxoxo", 0.25, 0, 16, 0.45f);
  AddDrums(drums.body, Drum::Anvil, "......x.......x.", 0.25, 0, 16, 0.3f);
  return p;
}

// "Shoot it": brisk and cheerful. A two-beat snare pickup, then a syncopated band in
// B flat mixolydian.
Piece ShootIt() {
  // The intro is 2 beats, not bars: the snare and tom patterns are eight quarter-beat steps, which
  // is two beats.
  Piece p = Begin(2, 16 * kBar);
  p.loudness = 0.13f;
  p.echoBeats = 0.75;
  const Key key{58, kMixolydian};  // B flat mixolydian
  const std::string a = "1 7 4 1 1 7 4 4";
  const std::string b = "4 5 1 6 4 5 1 1";
  Track& bass = NewTrack(p, voices::Bass(700), 0.5f);
  Track& brass = NewTrack(p, voices::Brass(), 0.3f, 0, 0.15f);
  Track& lead = NewTrack(p, voices::Lead(), 0.45f, 0.2f, 0.15f);
  Track& drums = NewDrums(p, 0.55f, 0.1f);

  AddDrums(drums.intro, Drum::Snare, "oo.oxoXX", 0.25, 0, 1, 0.5f);
  AddDrums(drums.intro, Drum::HighTom, "x.x.....", 0.25, 0, 1, 0.5f);
  // Four quarter-beat tokens starting at beat 1 last one beat, so the lead's pickup ends with the
  // intro.
  AddMelody(lead.intro, key, 1, "5, - 7, -", 1, 0.25, 0.6f);

  const std::string body = a + " " + b;
  AddBass(bass.body, key, body, kBar, 0, -2, "x.ox.xo.", 0.5, 0.7f);
  // The brass stabs land on half-beat steps 1, 4 and 6 of each bar.
  AddStabs(brass.body, key, body, kBar, 0, 0, ".x..x.x.", 0.5, 0.6, 0.55f);
  AddMelody(lead.body, key, 1,
            "1 . 3 . 5 - 6 5 | 4 - 2 - 7, - . . | 6 . 4 . 1 - 2 3 | 1 - - - . . 5, 7, |"
            "1 . 3 . 5 - 6 5 | 4 - 2 - 4 - 5 - | 6 - 1' - 6 - 4 - | 5 - - - . . . . |"
            "1' - - 6 1' - 2' - | 2' - 7 - 5 - . . | 3' - - 2' 1' - 5 - | 6 - 1' - 3' - 1' - |"
            "1' - - 6 4 - 6 - | 5 - 7 - 2' - 4' - | 3' - 1' - 5 - 3 - | 1 - - - . . 5, 7,",
            0, 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x..x..x...x..x..", 0.25, 0, 16, 0.6f);
  AddDrums(drums.body, Drum::Snare, "....x.......x..o", 0.25, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::ClosedHat, "x.x.x.x.x.x.x.x.", 0.25, 0, 16, 0.35f);
  AddDrums(drums.body, Drum::OpenHat, "......x.......x.", 0.25, 0, 16, 0.25f);
  return p;
}

// "Wreckage": desolate. A harp's pickup, then a choir, slow harp figures and a flute
// that mourns; a distant boom every four bars.
Piece Zangai() {
  Piece p = Begin(2, 16 * kBar);
  p.loudness = 0.1f;
  p.reverbSize = 1.4f;
  p.echoBeats = 1.5;
  const Key key{54, kMinor};  // F sharp minor
  const std::string a = "1 6 3 7 1 6 4 5";
  const std::string b = "6 7 1 1 6 4 5 5M";
  Track& choir = NewTrack(p, voices::Choir(), 0.35f, 0, 0.5f);
  Track& harp = NewTrack(p, voices::Harp(), 0.45f, 0.25f, 0.35f);
  Track& bass = NewTrack(p, voices::Bass(250), 0.45f);
  Track& flute = NewTrack(p, voices::Flute(), 0.5f, 0.3f, 0.45f);
  Track& drums = NewDrums(p, 0.5f, 0.4f);

  // Four half-beat notes fill the two-beat intro exactly.
  AddMelody(harp.intro, key, 0, "1 3 5 1'", 0, 0.5, 0.5f);

  const std::string body = a + " " + b;
  AddPad(choir.body, key, body, kBar, 0, 0, 0.45f);
  AddArpeggio(harp.body, key, body, kBar, 0, 0, "0 1 2 3 4 3 2 1", 0.5, 2, 0.45f);
  AddBass(bass.body, key, body, kBar, 0, -1, "x-------", 0.5, 0.55f);
  AddMelody(flute.body, key, 1,
            "5 - - - 3 - 1 - | 3 - - 2 1 - - - | 3 - 5 - 7 - 5 - | 4 - - - 2 - 7, - |"
            "5 - 6 - 5 - 3 - | 1' - - 7 6 - - - | 4 - 6 - 1' - 6 - | 5 - - - . . . . |"
            "6 - - 5 6 - 1' - | 7 - - 6 7 - 2' - | 3' - - 2' 1' - 5 - | 1' - - - - - . . |"
            "6 - 5 - 3 - 1 - | 4 - - 3 2 - 4 - | 5 - - - 2 - 5 - | #7, - - - 2 - - -",
            0, 0.5, 0.6f);
  // A step of 4 * kBar = 16 beats with four repeats puts the boom at beats 0, 16, 32 and 48.
  AddDrums(drums.body, Drum::Boom, "x", 4 * kBar, 0, 4, 0.45f);
  AddDrums(drums.body, Drum::Shaker, "..o...o.", 0.5, 8 * kBar, 8, 0.35f);
  return p;
}

// "Rebellion": defiant rock at 160. One bar of a struck chord and a snare run, then
// power chords, a driving bass and a saw lead.
Piece Hanran() {
  Piece p = Begin(1 * kBar, 16 * kBar);
  p.loudness = 0.14f;
  p.echoBeats = 0.75;
  const Key key{62, kMinor};  // D minor
  const std::string a = "1 1 6 7 1 1 6 5M";
  const std::string b = "3 7 4 1 6 7 4 5M";
  Track& guitar = NewTrack(p, voices::Guitar(), 0.4f, 0, 0.1f);
  Track& bass = NewTrack(p, voices::Bass(550), 0.45f);
  Track& lead = NewTrack(p, voices::Lead(Wave::Saw), 0.6f, 0.25f, 0.2f);
  Track& drums = NewDrums(p, 0.55f, 0.1f);

  // The one-bar intro builds its chord from the same two AddBass lines the body uses, under a
  // crash, a kick and a snare run across the bar's eight half-beat steps.
  AddBass(guitar.intro, key, "1", kBar, 0, -1, "x---", 0.5, 0.7f);
  AddBass(guitar.intro, key, "1", kBar, 0, -1, "5---", 0.5, 0.6f);
  AddDrums(drums.intro, Drum::Crash, "x", kBar, 0, 1, 0.4f);
  AddDrums(drums.intro, Drum::Kick, "x", kBar, 0, 1, 0.6f);
  AddDrums(drums.intro, Drum::Snare, "....xxXX", 0.5, 0, 1, 0.5f);

  const std::string body = a + " " + b;
  AddBass(guitar.body, key, body, kBar, 0, -1, "x.xxx.xx", 0.5, 0.6f);
  AddBass(guitar.body, key, body, kBar, 0, -1, "5.555.55", 0.5, 0.5f);
  AddBass(bass.body, key, body, kBar, 0, -2, "xxxxxxxx", 0.5, 0.65f);
  AddMelody(lead.body, key, 0,
            "1 - 1 - 5 - 4 3 | 4 - 3 - 2 - 1 - | 3 - 3 - 1' - 6 5 | 4 - 5 - 7 - 2' - |"
            "1' - 1' - 7 - 6 5 | 3 - 4 - 5 - 3 - | 1' - 6 - 3 - 6 - | #7 - - - 5 - - - |"
            "3' - - 2' 1' - 7 - | 2' - - 1' 7 - 4 - | 1' - 6 - 4 - 6 - | 5 - - - 3 - 1 - |"
            "6 - 1' - 3' - 1' - | 7 - 2' - 4' - 2' - | 4' - 3' - 2' - 1' - | #7 - - - . . 5 #7",
            0, 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.35f);
  AddDrums(drums.body, Drum::Kick, "x..x.xx.", 0.5, 0, 16, 0.65f);
  AddDrums(drums.body, Drum::Snare, "..x...x.", 0.5, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::ClosedHat, "oooooooo", 0.5, 0, 16, 0.4f);
  return p;
}

// "Revolt", the boss battles: heavy and dark. A boom under a choir and rolling toms,
// brass stabs and a snare roll; then a bass in sixteenths, choir, brass theme, drums.
Piece Revolt() {
  Piece p = Begin(2 * kBar, 16 * kBar);
  p.loudness = 0.14f;
  p.echoBeats = 0.75;
  p.reverbSize = 1.2f;
  const Key key{59, kHarmonicMinor};  // B minor, with its raised seventh
  const std::string a = "1 1 6 6 4 4 5 5";
  const std::string b = "6 b7M 1 4 6 b7M 5 5";
  Track& choir = NewTrack(p, voices::Choir(), 0.35f, 0, 0.4f);
  Track& bass = NewTrack(p, voices::Bass(500), 0.45f);
  Track& brass = NewTrack(p, voices::Brass(), 0.6f, 0.2f, 0.25f);
  // brass and stabs share the Brass voice, but the fanfare and the stabs get different gain, echo
  // and reverb, which only separate tracks allow.
  Track& stabs = NewTrack(p, voices::Brass(), 0.3f, 0, 0.2f);
  Track& drums = NewDrums(p, 0.55f, 0.15f);

  AddPad(choir.intro, key, "1 1", kBar, 0, 0, 0.5f);
  AddDrums(drums.intro, Drum::Boom, "x", kBar, 0, 1, 0.7f);
  // The boom, the choir's first chord and the sixteen quarter-beat toms take the first bar; stabs
  // and the snare roll begin at kBar and take the second.
  AddDrums(drums.intro, Drum::LowTom, "oooooooooxoxoxxx", 0.25, 0, 1, 0.5f);
  AddStabs(stabs.intro, key, "1", kBar, kBar, 0, "x..x..x.", 0.5, 0.6, 0.6f);
  AddDrums(drums.intro, Drum::Snare, "ooooxxxxXXXXXXXX", 0.25, kBar, 1, 0.45f);

  const std::string body = a + " " + b;
  AddPad(choir.body, key, body, kBar, 0, 0, 0.45f);
  // Sixteen quarter-beat steps make one bar per body chord.
  AddBass(bass.body, key, body, kBar, 0, -1, "xxoxxxoxxxoxx5x5", 0.25, 0.6f);
  AddStabs(stabs.body, key, body, kBar, 0, 0, "x..x..x.", 0.5, 0.5, 0.45f);
  AddMelody(brass.body, key, 1,
            "1 - - - 5 - - - | 6 - 5 - 4 - 3 - | 3 - - - 1 - - - | 6, - b7, - 1 - 3 - |"
            "4 - - - 6 - - - | 1' - 7 - 6 - 4 - | 5 - - - 7 - - - | 2' - - - 1' - 7 - |"
            "3' - - 2' 1' - 6 - | 2' - - 1' b7 - 4 - | 1' - 5 - 3 - 5 - | 1' - - - 4' - - - |"
            "3' - 2' - 1' - 6 - | 2' - 1' - b7 - 2' - | 5' - - - 2' - - - | 7 - 1' - 2' - 7 -",
            0, 0.5, 0.7f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.4f);
  AddDrums(drums.body, Drum::Kick, "x.x...x.x.x...x.", 0.25, 0, 16, 0.65f);
  AddDrums(drums.body, Drum::Snare, "....x.......x...", 0.25, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::ClosedHat, "oooooooooooooooo", 0.25, 0, 16, 0.3f);
  // The extra toms start at 8 * kBar and repeat eight times, so they join only the second half.
  AddDrums(drums.body, Drum::LowTom, "..........x..xx.", 0.25, 8 * kBar, 8, 0.45f);
  return p;
}

// "Soaring", the last map: urgent and uplifting. Strings drive under timpani, a brass
// fanfare answers; the body carries the theme on brass and strings together.
Piece Hisyou() {
  Piece p = Begin(8 * kBar, 16 * kBar);
  p.loudness = 0.14f;
  p.reverbSize = 1.2f;
  const Key key{60, kHarmonicMinor};  // C minor, with its raised seventh
  const std::string introChords = "1 1 6 6 1 6 b7M 5";
  const std::string a = "1 6 b7M 3M 6 4 5 5";
  const std::string b = "6 b7M 3M 6 4 b7M 5 5";
  Track& ostinato = NewTrack(p, voices::Strings(), 0.3f, 0, 0.25f);
  Track& choir = NewTrack(p, voices::Choir(), 0.3f, 0, 0.4f);
  Track& bass = NewTrack(p, voices::Bass(450), 0.45f);
  Track& brass = NewTrack(p, voices::Brass(), 0.6f, 0.2f, 0.3f);
  Track& strings = NewTrack(p, voices::Strings(), 0.25f, 0, 0.3f);
  Track& drums = NewDrums(p, 0.55f, 0.2f);

  AddArpeggio(ostinato.intro, key, introChords, kBar, 0, -1, "0 1 2 1 0 1 2 1", 0.5, 0.8, 0.55f);
  AddDrums(drums.intro, Drum::LowTom, "x.x.x.x.", 0.5, 0, 4, 0.55f);
  // The fanfare is four bars of half-beat tokens, 16 beats, starting at 4 * kBar = 16, so it ends
  // with the 32-beat intro; bass and kick enter at the same bar, and the kick's three repeats
  // leave bar 7 to the snare roll.
  AddMelody(brass.intro, key, 0,
            "1 - - 1 5 - - - | 6 - 5 - 3 - - - | b7 - - b7 4' - - - | 5 - - - 7 - 2' -",
            4 * kBar, 0.5, 0.7f);
  AddBass(bass.intro, key, "1 6 b7M 5", kBar, 4 * kBar, -2, "x-x-x-x-", 0.5, 0.6f);
  AddDrums(drums.intro, Drum::Kick, "x..x..x.", 0.5, 4 * kBar, 3, 0.6f);
  AddDrums(drums.intro, Drum::Snare, "ooooxxxxXXXXXXXX", 0.25, 7 * kBar, 1, 0.5f);

  const std::string body = a + " " + b;
  const std::string theme =
      "5 - - 1' b7 - 5 - | 6 - - 5 3 - 1 - | 2 - 4 - b7 - 4 - | 5 - - - 3 - - - |"
      "1' - - b7 6 - 3 - | 4 - 6 - 1' - 4' - | 2' - - 1' 7 - 5 - | 2' - - - 5' - - - |"
      "3' - - 2' 1' - 6 - | 2' - - 1' b7 - 4 - | 5 - b7 - 2' - 3' - | 1' - - - 6 - - - |"
      "4' - - 3' 2' - 1' - | 2' - 4' - 2' - b7 - | 5' - - - 2' - - - | 7 - 2' - 5' - 7' -";
  AddArpeggio(ostinato.body, key, body, kBar, 0, -1, "0 1 2 1 0 1 2 1", 0.5, 0.8, 0.5f);
  AddPad(choir.body, key, body, kBar, 0, 0, 0.4f);
  AddBass(bass.body, key, body, kBar, 0, -2, "x.xox.xo", 0.5, 0.65f);
  AddMelody(brass.body, key, 0, theme, 0, 0.5, 0.7f);
  // The strings double the brass theme with 1 in place of 0.
  AddMelody(strings.body, key, 1, theme, 0, 0.5, 0.45f);
  AddDrums(drums.body, Drum::Crash, "x", 8 * kBar, 0, 2, 0.4f);
  AddDrums(drums.body, Drum::Kick, "x..x..x.", 0.5, 0, 16, 0.65f);
  AddDrums(drums.body, Drum::Snare, "....x...", 0.5, 0, 16, 0.55f);
  AddDrums(drums.body, Drum::ClosedHat, "oooooooo", 0.5, 0, 16, 0.4f);
  return p;
}

// "Prayer", the ending: serene, the whole file one loop. A choir, a harp and an electric
// piano's melody with a long echo.
Piece Prayer() {
  // No intro and no drum track, only four tracks, and the track named bass uses the Strings voice.
  Piece p = Begin(0, 16 * kBar);
  p.bpm = 68;
  p.loudness = 0.1f;
  p.reverbSize = 1.5f;
  p.echoBeats = 1.5;
  const Key key{56, kMajor};  // A flat major
  const std::string chords = "1 5 6 3 4 1 2 5 1 5 6 3 4 5s 1 5";
  Track& choir = NewTrack(p, voices::Choir(), 0.25f, 0, 0.5f);
  Track& harp = NewTrack(p, voices::Harp(), 0.4f, 0.2f, 0.4f);
  Track& bass = NewTrack(p, voices::Strings(), 0.3f, 0, 0.3f);
  Track& piano = NewTrack(p, voices::ElectricPiano(), 0.6f, 0.35f, 0.45f);

  AddPad(choir.body, key, chords, kBar, 0, 0, 0.45f);
  AddArpeggio(harp.body, key, chords, kBar, 0, 0, "0 1 2 3 2 1 2 1", 0.5, 2, 0.4f);
  AddBass(bass.body, key, chords, kBar, 0, -1, "x-------", 0.5, 0.5f);
  AddMelody(piano.body, key, 1,
            "3 - - - 2 - 1 - | 2 - - - 7, - 5, - | 1 - 3 - 6 - 5 - | 5 - - - 3 - - - |"
            "4 - 5 - 6 - 1' - | 7 - - 6 5 - 3 - | 4 - 6 - 2 - 4 - | 5 - - - - - . . |"
            "5 - - - 4 - 3 - | 2 - - - 5 - 7 - | 1' - - 7 6 - 3 - | 5 - - - 7 - - - |"
            "6 - 1' - 4' - 3' - | 2' - - 1' 5 - - - | 1' - - - 3 - 5 - | 5 - - - 2 - - -",
            0, 0.5, 0.65f);
  return p;
}

// "Cooking", the gallery and the encyclopedia: light and bouncy. Marimba, pizzicato,
// an electric piano on the off-beats, rim and shaker.
Piece Cooking() {
  Piece p = Begin(0, 16 * kBar);
  p.bpm = 132;
  p.loudness = 0.12f;
  p.echoBeats = 0.75;
  const Key key{60, kMajor};  // C major
  const std::string chords = "1 6 2 5 1 6 2 5 4 5 3 6 2 5 1 5";
  Track& marimba = NewTrack(p, voices::Marimba(), 0.6f, 0.15f, 0.15f);
  Track& bass = NewTrack(p, voices::Pizzicato(), 0.7f);
  Track& piano = NewTrack(p, voices::ElectricPiano(), 0.25f, 0, 0.1f);
  Track& drums = NewDrums(p, 0.5f, 0.1f);

  // Sixteen bars of half-beat tokens run over the sixteen chords of the 64-beat body.
  AddMelody(marimba.body, key, 1,
            "5 3 5 3 1' - 5 - | 6 1' 6 3 6 - . . | 4 6 4 2 6 - 4 - | 5 - 7, 2 5 - . . |"
            "5 3 5 3 1' - 3' - | 2' - 1' 6 3 - . . | 4 - 6 - 2' 1' 7 6 | 5 - - - . . 5 6 |"
            "1' - 6 4 1' - 6 - | 7 - 5 2 7 - 5 - | 3' - 2' 1' 7 - 5 - | 6 - - 3 6 - 1' - |"
            "2' - 1' - 6 - 4 - | 5 - 7 - 2' - 4' - | 3' - 1' - 5 - 3 - | 2 - 5, - 7, - 2 -",
            0, 0.5, 0.7f);
  AddBass(bass.body, key, chords, kBar, 0, -1, "x.5.x.5.", 0.5, 0.7f);
  // The piano's stabs fall only on the odd half-beat steps, the off-beats.
  AddStabs(piano.body, key, chords, kBar, 0, 0, ".x.x.x.x", 0.5, 0.7, 0.5f);
  AddDrums(drums.body, Drum::Kick, "x...x...", 0.5, 0, 16, 0.45f);
  AddDrums(drums.body, Drum::Rim, "..x...x.", 0.5, 0, 16, 0.4f);
  AddDrums(drums.body, Drum::Shaker, "oooooooo", 0.5, 0, 16, 0.4f);
  return p;
}

// Binds one output file to the function that composes it; compose is a plain function pointer so
// the table can be constexpr.
struct MusicEntry {
  MusicFile file;
  Piece (*compose)();
};

// The game's table of music files, in the order of their first index; "eikyu" serves
// indexes 2 and 11.
constexpr std::array<MusicEntry, kMusicFileCount> kMusic = {{
    {{"interval.ogg", 88917}, Interval},
    {{"hoshinokiseki.ogg", 3686131}, Hoshinokiseki},
    {{"eikyu.ogg", 1064774}, Eikyu},
    {{"dungeon.ogg", 338}, Dungeon},
    {{"ousen.ogg", 116110}, Ousen},
    {{"rinkai.ogg", 529973}, Rinkai},
    {{"kikai_no_bousou.ogg", 412465}, KikaiNoBousou},
    {{"shoot_it.ogg", 41064}, ShootIt},
    {{"zangai.ogg", 56035}, Zangai},
    {{"hanran.ogg", 66148}, Hanran},
    {{"revolt.ogg", 202174}, Revolt},
    {{"hisyou.ogg", 599028}, Hisyou},
    {{"prayer.ogg", 0}, Prayer},
    {{"cooking.ogg", 1076}, Cooking},
}};

}  // namespace

// at() checks the range, so an index outside the table throws std::out_of_range instead of reading
// past it.
MusicFile MusicFileAt(int index) { return kMusic.at(index).file; }

// An index outside the table throws from at() before any composing starts. None of the composers
// sets file or loopPosition, so both come from the table here; a Piece built by calling a composer
// directly has neither.
Piece ComposeMusic(int index) {
  const MusicEntry& entry = kMusic.at(index);
  Piece p = entry.compose();
  p.file = entry.file.name;
  p.loopPosition = entry.file.loopPosition;
  return p;
}

}  // namespace sampledata::sounds
