/*
 * Checks the archive format's building blocks against fixed examples: the 12-byte key derived from
 * a key string and its offset-keyed XOR, the upper-cased, NUL-padded search keys with their 16-bit
 * sums, the block decoder's token forms and refusals, the encoder's round trips and choice of
 * escape byte, and wildcard matching. Blocks are built by hand with Block, read back with Decode,
 * and compared in the random test against ReadTokensByteByByte, a byte-at-a-time reading of the
 * same token rules. The encoder cases take the writer tool's CompressBlock and ChooseEscapeByte
 * and feed their output back through the decoder.
 */
#include "media/core/archive_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Derives a key of kArchiveKeySize bytes, 12 as the tests below use it, from a key string that may
// be null or empty.
Bytes KeyOf(const char* keyString) {
  Bytes key(kArchiveKeySize);
  DeriveArchiveKey(keyString, key.data());
  return key;
}

// ---------------------------------------------------------------- cipher

TEST(ArchiveCipher, KeyDerivation) {
  // Every step of the derivation on a key string of exactly 12 bytes.
  EXPECT_EQ(KeyOf("ABCDEFGHIJKL"),
            (Bytes{0xBE, 0x24, 0xC9, 0xBB, 0xBA, 0xEA, 0xB8, 0xF6, 0x4A, 0x35, 0x62, 0x80}));
  // Short strings repeat whole, then fill with their first bytes; long ones are cut.
  EXPECT_EQ(KeyOf("xy"), KeyOf("xyxyxyxyxyxy"));
  // "abcde" repeats whole to ten bytes, then its first two bytes fill the last two places.
  EXPECT_EQ(KeyOf("abcde"), KeyOf("abcdeabcdeab"));
  // A 13-byte string keeps only its first 12 bytes.
  EXPECT_EQ(KeyOf("0123456789abc"), KeyOf("0123456789ab"));
  // No key string, or an empty one, derives from the fill byte.
  const std::string fill(kArchiveKeySize, static_cast<char>(kArchiveNoKeyFillByte));
  // The fill string is 12 copies of the fill byte, so a null key string must derive exactly as
  // that string does.
  EXPECT_EQ(KeyOf(nullptr), KeyOf(fill.c_str()));
  EXPECT_EQ(KeyOf(""), KeyOf(nullptr));
  // The second fixed key is taken as it is, and differs from the no-key key.
  Bytes second(kArchiveKeySize);
  SecondArchiveKey(second.data());
  EXPECT_EQ(second, Bytes(kArchiveKeySize, kArchiveSecondKeyByte));
  EXPECT_NE(second, KeyOf(nullptr));
}

TEST(ArchiveCipher, EachByteIsKeyedByItsFileOffset) {
  const Bytes key = KeyOf("key");
  Bytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
  const Bytes original = data;
  // Enciphering from offset 0 XORs byte i with key byte i % 12; byte 25, for instance, uses
  // key[1].
  ApplyArchiveKey(data.data(), data.size(), 0, key.data());
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], original[i] ^ key[i % 12]) << i;
  // Deciphering in pieces at their own offsets gives the same as in one piece.
  ApplyArchiveKey(data.data(), 7, 0, key.data());
  ApplyArchiveKey(data.data() + 7, 50, 7, key.data());
  ApplyArchiveKey(data.data() + 57, 43, 57, key.data());
  EXPECT_EQ(data, original);
}

// ---------------------------------------------------------------- search keys

TEST(ArchiveSearchKeys, UpperCasedPaddedAndSummed) {
  // Each case gives the component, how many of its bytes the key consumes, the key's bytes padded
  // to whole 4-byte words, and the word count.
  struct Case {
    const char* component;
    int taken;
    std::string bytes;  // the key's words
    uint16_t words;
  } cases[] = {
      {"a.png", 5, std::string("A.PNG\0\0\0", 8), 2},
      {"ABCD", 4, std::string("ABCD\0\0\0\0", 8), 2},  // always at least one NUL
      {"img\\a.png", 3, std::string("IMG\0", 4), 1},
      {"x/y", 1, std::string("X\0\0\0", 4), 1},
      {"", 0, std::string(4, '\0'), 1},
      // Double-byte characters are copied whole, their trail bytes neither upper-cased
      // nor taken as separators.
      {"\x95\x5C\x83\x61z", 5, std::string("\x95\x5C\x83\x61Z\0\0\0", 8), 2},
  };
  for (const Case& c : cases) {
    ArchiveSearchKey key;
    // The return is the count of component bytes consumed, which stops before a backslash or
    // slash, e.g. 3 for "img\\a.png".
    ASSERT_EQ(MakeArchiveSearchKey(c.component, 1, &key), c.taken) << c.component;
    EXPECT_EQ(key.words, c.words) << c.component;
    // All words * 4 bytes are compared, so the padding NULs count too; "ABCD" needs a second word
    // to keep its one NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key.bytes), key.words * 4u), c.bytes) << c.component;
    uint16_t sum = 0;
    // The expected sum adds every key byte, padding included, as unsigned values in 16 bits.
    for (char b : c.bytes) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(b));
    EXPECT_EQ(key.sum, sum) << c.component;
  }
}

TEST(ArchiveSearchKeys, TooLongANameIsRefused) {
  ArchiveSearchKey key;
  // kArchiveSearchKeyBytes - 1 characters plus the one NUL every key keeps fill the key exactly.
  const std::string fits(kArchiveSearchKeyBytes - 1, 'a');
  EXPECT_EQ(MakeArchiveSearchKey(fits.c_str(), 1, &key), static_cast<int>(fits.size()));
  EXPECT_EQ(key.words, kArchiveSearchKeyBytes / 4);
  // One character more leaves no room for the NUL, so the key is refused with -1.
  const std::string tooLong(kArchiveSearchKeyBytes, 'a');
  EXPECT_EQ(MakeArchiveSearchKey(tooLong.c_str(), 1, &key), -1);
  // The 16-bit sum wraps.
  EXPECT_EQ(MakeArchiveSearchKey(fits.c_str(), 1, &key), 1023);
  EXPECT_EQ(key.sum, static_cast<uint16_t>(1023 * 'A'));
}

// ---------------------------------------------------------------- decoder

constexpr uint8_t kEsc = 0xEE;

// A block: decoded size, encoded size (head included), escape byte, then the tokens.
Bytes Block(uint32_t decodedSize, uint8_t escape, const Bytes& tokens) {
  Bytes b(kArchiveBlockHeadSize);
  WriteLe32(b.data(), decodedSize);
  // The encoded size counts the head too, so an empty token list gives exactly the head size.
  WriteLe32(b.data() + 4, static_cast<uint32_t>(b.size() + tokens.size()));
  b[8] = escape;
  b.insert(b.end(), tokens.begin(), tokens.end());
  return b;
}

Bytes Literals(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 200);  // never the escape byte
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sizes the output from the decoded size in the head and returns the decoder's count, or -1 for a
// refused block.
int64_t Decode(const Bytes& block, Bytes& out) {
  out.assign(ArchiveBlockDecodedSize(block.data()), 0);
  return DecodeArchiveBlock(block.data(), block.size(), out.data(), out.size());
}

// After the escape byte, a code equal to the escape is a literal escape; any other code above the
// escape is first lowered by one, its top five bits are the length, the value 4 asks for an extra
// length byte worth 32 each, the low two bits give a distance field of one to three bytes holding
// distance - 1, and the match copies length + 4 bytes.
TEST(ArchiveDecoder, DecodesEveryTokenForm) {
  // In the 16-bit case the field 0x2B, 0x01 is 299, so the 4-byte copy starts 300 bytes back, at
  // head300[0].
  const Bytes head300 = Literals(300);
  // In the 24-bit case code (1 << 3) | 2 gives length 1 + 4 = 5 and a 3-byte field 0x01116F, which
  // is 69999, so the copy starts 70000 bytes back.
  const Bytes head70000 = Literals(70000);
  // The length-byte cases traced: code 4 with extra byte 1 gives 32 + 4 = 36; code 253 lies above
  // 0xEE and reads as 252, giving 31 + 255 * 32 + 4 = 8195.
  struct Case {
    const char* what;
    Bytes block;
    Bytes expected;
  } cases[] = {
      {"escape escape is one literal escape byte", Block(1, kEsc, {kEsc, kEsc}), {kEsc}},
      {"a match of 10 at distance 1 repeats the last byte", Block(11, kEsc, {'x', kEsc, 6 << 3, 0}),
       Bytes(11, 'x')},
      {"a code above the escape byte is one lower", Block(11, 0x10, {'x', 0x10, (6 << 3) + 1, 0}), Bytes(11, 'x')},
      {"a code equal to the escape byte is written one higher", Block(11, 6 << 3, {'x', 6 << 3, (6 << 3) + 1, 0}),
       Bytes(11, 'x')},
      {"an overlapping copy repeats the last distance bytes", Block(9, kEsc, {'a', 'b', 'c', kEsc, 2 << 3, 2}),
       Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}},
      {"length byte: 36", Block(37, kEsc, {'q', kEsc, 4, 1, 0}), Bytes(37, 'q')},
      {"length byte: the longest match, 8195", Block(8196, kEsc, {'a', kEsc, 253, 255, 0}), Bytes(8196, 'a')},
      {"a 16-bit distance", Block(304, kEsc, Concat(head300, {kEsc, 1, 0x2B, 0x01})),
       Concat(head300, {head300[0], head300[1], head300[2], head300[3]})},
      {"a 24-bit distance", Block(70005, kEsc, Concat(head70000, {kEsc, (1 << 3) | 2, 0x6F, 0x11, 0x01})),
       Concat(head70000, {head70000[0], head70000[1], head70000[2], head70000[3], head70000[4]})},
      {"an empty block", Block(0, kEsc, {}), {}},
  };
  for (const Case& c : cases) {
    Bytes out;
    // The decoder returns the decoded size and fills exactly that many bytes.
    EXPECT_EQ(Decode(c.block, out), static_cast<int64_t>(c.expected.size())) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
    // The head-bounded form gives the same, and its size without a destination.
    EXPECT_EQ(DecompressArchiveData(c.block.data(), nullptr), static_cast<int64_t>(c.expected.size())) << c.what;
    // One spare byte past the decoded size; it is dropped before the comparison.
    Bytes again(c.expected.size() + 1, 0);
    EXPECT_EQ(DecompressArchiveData(c.block.data(), again.data()), static_cast<int64_t>(c.expected.size()));
    again.pop_back();
    EXPECT_EQ(again, c.expected) << c.what;
  }
}

TEST(ArchiveDecoder, RefusesCorruptBlocks) {
  // The refusals traced: {'a', kEsc, 0, 1} asks for distance 2 after one byte; {'a', kEsc, 6 << 3,
  // 0} would make 11 bytes against a head of 5; code 3 sets both distance-size bits, which no
  // field size uses.
  struct Case {
    const char* what;
    Bytes block;
  } cases[] = {
      {"a distance beyond the bytes produced", Block(5, kEsc, {'a', kEsc, 0, 1})},
      {"a distance at the very start", Block(4, kEsc, {kEsc, 0, 0})},
      {"a match past the decoded size", Block(5, kEsc, {'a', kEsc, 6 << 3, 0})},
      {"literals past the decoded size", Block(1, kEsc, {'a', 'b'})},
      {"an escape byte past the decoded size", Block(1, kEsc, {'a', kEsc, kEsc})},
      {"an escape at the end of the input", Block(2, kEsc, {'a', kEsc})},
      {"a missing length byte", Block(40, kEsc, {'a', kEsc, 4})},
      {"a missing distance byte", Block(5, kEsc, {'a', kEsc, 0})},
      {"a 16-bit distance cut short", Block(5, kEsc, {'a', kEsc, 1, 0})},
      {"a 24-bit distance cut short", Block(5, kEsc, {'a', kEsc, 2, 0, 0})},
      {"distance-size bits both set", Block(5, kEsc, {'a', kEsc, 3, 0, 0, 0})},
      {"output shorter than the decoded size", Block(5, kEsc, {'a', 'b'})},
      {"a decoded size no token stream of this length can reach", Block(0x7FFFFFFF, kEsc, {'a', kEsc, 253, 255, 0})},
  };
  for (const Case& c : cases) {
    // The destination is capped at 1 MiB so the 0x7FFFFFFF case does not allocate its claimed
    // size.
    Bytes out(std::min<uint32_t>(ArchiveBlockDecodedSize(c.block.data()), 1 << 20), 0);
    EXPECT_EQ(DecodeArchiveBlock(c.block.data(), c.block.size(), out.data(), out.size()), -1) << c.what;
  }
  // The head itself: an encoded size below the head or beyond the input, an input
  // shorter than the head, a destination smaller than the decoded size.
  Bytes block = Block(1, kEsc, {'a'});
  Bytes out(1);
  WriteLe32(block.data() + 4, 8);
  EXPECT_EQ(DecodeArchiveBlock(block.data(), block.size(), out.data(), 1), -1);
  WriteLe32(block.data() + 4, 11);
  EXPECT_EQ(DecodeArchiveBlock(block.data(), block.size(), out.data(), 1), -1);
  // An input length of 8 ends inside the head itself, whatever the head claims.
  EXPECT_EQ(DecodeArchiveBlock(block.data(), 8, out.data(), 1), -1);
  // A decoded size of 2 against a destination of one byte.
  block = Block(2, kEsc, {'a', 'b'});
  EXPECT_EQ(DecodeArchiveBlock(block.data(), block.size(), out.data(), 1), -1);
}

// The token rules read one byte at a time, for comparing the decoder with: the decoded
// size, or -1 for a block the rules refuse.
int64_t ReadTokensByteByByte(const Bytes& block, Bytes& out) {
  if (block.size() < kArchiveBlockHeadSize) return -1;
  const uint32_t decoded = ReadLe32(block.data()), encoded = ReadLe32(block.data() + 4);
  const uint8_t escape = block[8];
  if (encoded < kArchiveBlockHeadSize || encoded > block.size()) return -1;
  // Refuses decoded sizes beyond the bound MaxArchiveDecodedSize gives for this many token bytes,
  // as the decoder is expected to.
  if (decoded > MaxArchiveDecodedSize(encoded - kArchiveBlockHeadSize)) return -1;
  out.clear();
  size_t p = kArchiveBlockHeadSize;
  // next stops at the encoded size, not at the vector's end, so bytes past what the head claims
  // are never read.
  auto next = [&](uint32_t& v) {
    if (p >= encoded) return false;
    v = block[p++];
    return true;
  };
  uint32_t b;
  while (next(b)) {
    if (b != escape) {
      out.push_back(static_cast<uint8_t>(b));
    } else {
      uint32_t code;
      if (!next(code)) return -1;
      if (code == escape) {
        out.push_back(escape);
      } else {
        // Codes above the escape were written one higher to step over it, so they are lowered
        // back; with escape 0x10, code 49 reads as 48.
        if (code > escape) --code;
        uint32_t length = code >> 3, extra, distance = 0;
        if ((code & 4) != 0) {
          if (!next(extra)) return -1;
          // Each unit of the extra byte adds 32 to the five-bit length, up to 31 + 255 * 32 =
          // 8191.
          length += extra << 5;
        }
        // Fields are 1 to 3 bytes long; the value 3 in the low bits has no field size and is
        // refused.
        if ((code & 3) == 3) return -1;
        // Reads (code & 3) + 1 little-endian bytes of distance - 1.
        for (uint32_t i = 0; i <= (code & 3); ++i) {
          if (!next(extra)) return -1;
          distance |= extra << (8 * i);
        }
        distance += 1;
        // A copy may not reach before the first byte produced; distance 1 repeats the last byte.
        if (distance > out.size()) return -1;
        // Bytes are pushed one at a time, so a distance shorter than the length repeats the last
        // distance bytes, as with "abc" at distance 3.
        for (uint32_t i = 0; i < length + kArchiveMinMatch; ++i) out.push_back(out[out.size() - distance]);
      }
    }
    // Checked after every token, so an overrun is refused as soon as it happens.
    if (out.size() > decoded) return -1;
  }
  // Falling short of the decoded size is refused as well.
  return out.size() == decoded ? static_cast<int64_t>(decoded) : -1;
}

// Random token streams, cut short and damaged: the decoder's wide copies and its search
// of 16 bytes at a time give what the rules give, near every end of the input and the
// output, and never write past the decoded size (the bytes after it are watched).
TEST(ArchiveDecoder, DecodesAsTheTokenRulesReadByteByByte) {
  // A fixed seed makes every run produce the same rounds.
  std::mt19937 rng(0xDEC0DE);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    // A new escape byte each round, so any byte value can take the escape role.
    const uint8_t escape = static_cast<uint8_t>(rng());
    Bytes tokens, plain;
    const int count = 1 + static_cast<int>(pick(40));
    for (int t = 0; t < count; ++t) {
      // Only literals until four bytes exist; after that one token in three is a literal run.
      if (plain.size() < 4 || pick(3) == 0) {
        // Literals, now and then the escape byte itself.
        const uint32_t run = pick(4) == 0 ? pick(40) : pick(4);
        for (uint32_t i = 0; i < run; ++i) {
          const uint8_t v = pick(16) == 0 ? escape : static_cast<uint8_t>(rng());
          // An escape byte in the data is written as the escape twice.
          if (v == escape) tokens.push_back(escape);
          tokens.push_back(v);
          plain.push_back(v);
        }
        continue;
      }
      const uint32_t near[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64};
      uint32_t distance = pick(2) == 0 ? near[pick(13)] : 1 + pick(static_cast<uint32_t>(plain.size()));
      // A near distance larger than the bytes so far is cut back to their count.
      if (distance > plain.size()) distance = static_cast<uint32_t>(plain.size());
      // Match lengths of 4 to 43, now and then up to 603.
      const uint32_t length = kArchiveMinMatch + (pick(8) == 0 ? pick(600) : pick(40));
      // Worked: length 40 gives 36, so the code's top five bits hold 36 & 31 = 4, the value 4
      // flags an extra byte of 36 >> 5 = 1, and the low bits hold the field size less one.
      uint32_t code = (length - kArchiveMinMatch) << 3;
      const uint32_t extra = (length - kArchiveMinMatch) >> 5;
      const uint32_t fieldBytes = distance - 1 < 0x100 ? 1 : (distance - 1 < 0x10000 ? 2 : 3);
      code = ((code & 0xF8) | (extra != 0 ? 4 : 0) | (fieldBytes - 1));
      tokens.push_back(escape);
      // The largest code is 0xF8 | 4 | 2 = 254, so stepping one higher over the escape still fits
      // a byte.
      tokens.push_back(static_cast<uint8_t>(code >= escape ? code + 1 : code));
      if (extra != 0) tokens.push_back(static_cast<uint8_t>(extra));
      for (uint32_t i = 0; i < fieldBytes; ++i) tokens.push_back(static_cast<uint8_t>((distance - 1) >> (8 * i)));
      // The plain bytes are copied one at a time, as the decoder does, so overlapping matches
      // agree.
      for (uint32_t i = 0; i < length; ++i) plain.push_back(plain[plain.size() - distance]);
    }
    Bytes whole = Block(static_cast<uint32_t>(plain.size()), escape, tokens);

    // The whole block, then cut short at the last bytes and at random, then with a byte
    // changed: the decoder answers as the rules do.
    std::vector<Bytes> blocks{whole};
    // Up to 24 cuts from the end, each a block missing its last token bytes.
    for (size_t cut = 1; cut <= 24 && cut <= tokens.size(); ++cut) {
      blocks.push_back(Bytes(whole.begin(), whole.end() - static_cast<ptrdiff_t>(cut)));
    }
    for (int i = 0; i < 4 && !tokens.empty(); ++i) {
      Bytes damaged = whole;
      // One random token byte replaced, possibly by the value it already had.
      damaged[kArchiveBlockHeadSize + pick(static_cast<uint32_t>(tokens.size()))] = static_cast<uint8_t>(rng());
      blocks.push_back(damaged);
    }
    for (Bytes& b : blocks) {
      // Without this the head would claim bytes a cut block lacks, and both readers would stop at
      // the head.
      WriteLe32(b.data() + 4, static_cast<uint32_t>(b.size()));  // the head claims what is there
      Bytes expected;
      const int64_t rule = ReadTokensByteByByte(b, expected);
      // 64 spare bytes of 0xA5 after the decoded size catch any write past it.
      Bytes out(plain.size() + 64, 0xA5);
      const int64_t got = DecodeArchiveBlock(b.data(), b.size(), out.data(), out.size());
      ASSERT_EQ(got, rule) << "round " << round << ", block of " << b.size() << " bytes";
      // Only the first expected.size() bytes are compared, and only for accepted blocks.
      if (got >= 0) {
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << "round " << round;
      }
      const uint32_t decoded = ReadLe32(b.data());
      // Damage never touches the head, so decoded is plain.size() for every block of the round.
      for (size_t i = decoded; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "written past the decoded size";
      ++checked;
    }
  }
  // Each of the 300 rounds checks the whole block, up to 24 cuts and 4 damaged copies.
  EXPECT_GT(checked, 5000);
}

// ---------------------------------------------------------------- encoder

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ArchiveEncoder, RoundTripsAndPicksTheRarestByteAsEscape) {
  std::mt19937 random(7);
  auto noise = [&](size_t n) {
    std::string s(n, 0);
    for (char& c : s) c = static_cast<char>(random());
    return s;
  };
  std::string everyByte;
  for (int round = 0; round < 40; ++round) {
    // 0x41 occurs only in the first of the 40 rounds, 0x42 79 times and every other value 40
    // times, so 0x41 is the rarest byte and the escape is one the data itself contains.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b == 0x41 && round > 0 ? 0x42 : b));
  }
  std::string text;
  // 4000 lines drawn from 37 variants repeat heavily, which the limit of a third of the size
  // relies on.
  for (int i = 0; i < 4000; ++i) text += "unit " + std::to_string(i % 37) + ",hp 120,mp 30\r\n";
  const std::string repeatedNoise = [&] {
    const std::string block = noise(70000);
    return block + "--" + block;  // matches 70002 bytes back need a 24-bit distance
  }();
  // The long run's limit: 100000 bytes need at least 13 matches of at most 8195 bytes, each four
  // token bytes with its length byte; the far repeats may take only a tenth above one copy of the
  // noise, so the second copy must go as matches.
  struct Case {
    const char* what;
    std::string data;
    size_t atMost;  // the block's size limit, 0 for none
  } cases[] = {
      {"empty", "", kArchiveBlockHeadSize},
      {"one byte", "a", kArchiveBlockHeadSize + 2},
      {"a long run", std::string(100000, 'z'), 100},
      {"every byte value, the escape byte among them", everyByte, 0},
      {"text", text, text.size() / 3},
      {"noise", noise(300000), 0},
      {"a period of three", Repeat("xyz", 10000), 40},
      {"far repeats", repeatedNoise, 70000 + 70000 / 10},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const uint8_t*>(c.data.data());
    // CompressBlock returns the whole block, head included.
    const Bytes block = qzarc::CompressBlock(data, c.data.size());
    ASSERT_GE(block.size(), kArchiveBlockHeadSize) << c.what;
    EXPECT_EQ(ReadLe32(block.data() + 4), block.size()) << c.what;
    EXPECT_EQ(block[8], qzarc::ChooseEscapeByte(data, c.data.size())) << c.what;
    if (c.atMost != 0) {
      EXPECT_LE(block.size(), c.atMost) << c.what;
    }
    Bytes out;
    ASSERT_EQ(Decode(block, out), static_cast<int64_t>(c.data.size())) << c.what;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.data) << c.what;
  }
  // The rarest byte, the lowest of equals.
  const uint8_t sample[] = {1, 1, 2, 0, 0, 3};
  // Values 4 to 255 never occur, and the lowest of them, 4, is chosen.
  EXPECT_EQ(qzarc::ChooseEscapeByte(sample, sizeof sample), 4);
  std::string allBytes;
  // Every value twice and 0x90 once, built from 255 downward so the data's order cannot settle the
  // choice.
  for (int b = 255; b >= 0; --b) allBytes += std::string(b == 0x90 ? 1 : 2, static_cast<char>(b));
  EXPECT_EQ(qzarc::ChooseEscapeByte(reinterpret_cast<const uint8_t*>(allBytes.data()), allBytes.size()), 0x90);
}

// ---------------------------------------------------------------- wildcard

TEST(ArchiveWildcard, MatchesAsTheDirectorySearchDoes) {
  // The star runs up to the pattern character after it and never backs off, so "A*C" stops at the
  // first C of "ABCBC" and fails; an empty pattern matches no non-empty name, and a lead byte and
  // its trail byte are compared as one character.
  struct Case {
    const char* name;
    const char* pattern;
    int match;
  } cases[] = {
      {"A.PNG", "*.PNG", 1},
      {"A.B.PNG", "*.PNG", 0},  // the star stops at the first dot
      {"A.PNG", "*", 1},
      {".", "*", 1},
      {"..", "*", 1},
      {"A.PNG", "?.PNG", 1},
      {"AB.PNG", "?.PNG", 0},
      {"A.PNG", "A.PNG", 1},
      {"A.PNG", "A.PN", 0},
      {"A.PN", "A.PNG", 0},
      {"A.PNG", "A**", 1},
      {"ABC", "A*C", 1},
      {"ABCBC", "A*C", 0},  // no backtracking: the star ends at the first C
      {"\x95\x5C.TXT", "\x95\x5C.*", 1},
      {"\x95\x5D.TXT", "\x95\x5C.*", 0},
      {"", "*", 1},
      {"A", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.name, c.pattern, 1), c.match) << c.name << " / " << c.pattern;
  }
}

}  // namespace
