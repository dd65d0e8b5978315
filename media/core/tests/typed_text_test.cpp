// The typed-character ring, character counting, and the key-input handle table; the
// input method and the clipboard are tested with the library running (standalone).
#include "media/core/typed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/platform/debug_output.h"

namespace {

class TypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    g_charSetKind = 1;
    InitKeyInputBuffer();
  }
  void TearDown() override {
    InitKeyInputBuffer();
    plat::SetDebugOutputEnabled(true);
  }

  // Everything the ring gives, one character per string.
  static std::vector<std::string> Drain() {
    std::vector<std::string> out;
    char c[2];
    for (int n; (n = PopTypedChar(c, 1)) > 0;) out.emplace_back(c, n);
    return out;
  }
};

TEST_F(TypedTextTest, RingHoldsAtMost1024Bytes) {
  for (int round = 0; round < 2; ++round) {  // also once the indices have wrapped
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(PushTypedChar('a' + i % 26), 0) << i;
    EXPECT_EQ(IsTypedCharBufferFull(), 1);
    EXPECT_EQ(PushTypedChar('z'), -1);
    const std::vector<std::string> all = Drain();
    ASSERT_EQ(all.size(), 1024u);
    EXPECT_EQ(all[1023], std::string(1, 'a' + 1023 % 26));
    for (int i = 0; i < 300; ++i) PushTypedChar('x');
    EXPECT_EQ(Drain().size(), 300u);
  }
}

TEST_F(TypedTextTest, DoubleByteCharactersComeOutWholeAndOnlyOnceComplete) {
  PushTypedChar(0x81);
  char out[2] = {'?', '?'};
  EXPECT_EQ(PopTypedChar(out, 1), 0);  // the second byte has not arrived
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  PushTypedChar(0x40);
  PushTypedChar(kEditCodeLeft);
  PushTypedChar(0xB1);  // a single-byte katakana
  PushTypedChar('A');
  // A peek leaves the ring as it is.
  ASSERT_EQ(PopTypedChar(out, 0), 2);
  EXPECT_EQ(PopTypedChar(out, 0), 2);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"\x81\x40", "\x1D", "\xB1", "A"}));

  // An editing code is never the first byte of a pair, whatever follows it.
  PushTypedChar(kEditCodeDelete);
  PushTypedChar(0x82);
  PushTypedChar(0xA0);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"\x10", "\x82\xA0"}));
  for (int code : {0x10, 0x1D, 0x1C, 0x1E, 0x1F, 0x1A, 0x19, 0x17, 0x15}) EXPECT_EQ(IsEditKeyCode(code), 1);
  EXPECT_EQ(IsEditKeyCode(0x1B), 0);

  // A pair split by the ring's end comes out whole.
  for (int i = 0; i < 1024; ++i) PushTypedChar('a');
  Drain();
  PushTypedChar(0x93);
  PushTypedChar(0xFA);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"\x93\xFA"}));
}

TEST_F(TypedTextTest, CountCharsInBytesCountsPairsOnce) {
  const struct {
    const char* text;
    int n;
    int chars;
  } cases[] = {
      {"ab\x82\xA0" "c", 5, 4}, {"ab\x82\xA0" "c", 3, 3}, {"ab\x82\xA0" "c", 2, 2}, {"ab", 10, 2},
      {"ab", 0, 0},            {"ab", -3, 0},             {"\x82", 1, 1},             {"", 4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CountCharsInBytes(c.text, c.n), c.chars) << c.n;
  EXPECT_EQ(CountCharsInBytes(nullptr, 3), 0);
}

TEST_F(TypedTextTest, KeyInputHandlesAreCheckedBeforeTheyAreFreed) {
  EXPECT_EQ(GetActiveKeyInputHandle(), -1);
  KeyInputRecord* r = GetKeyInputRecord(7);
  ASSERT_NE(r, nullptr);
  const int live = GetTrackedLiveCount();
  r->inUse = 1;
  r->checkNumber = 0x123;
  r->text = static_cast<char*>(QZ_ALLOC(16));
  const int handle = kKeyInputHandleTag | (0x123 << 16) | 7;
  const int bad[] = {-1,
                     0x08000000 | (0x123 << 16) | 7,       // a graph handle's tag
                     kKeyInputHandleTag | (0x124 << 16) | 7,  // another check number
                     kKeyInputHandleTag | (0x123 << 16) | 8,  // a slot not in use
                     kKeyInputHandleTag | (0x123 << 16) | 256};
  for (int h : bad) EXPECT_EQ(FreeKeyInputHandle(h), -1) << std::hex << h;
  EXPECT_EQ(r->inUse, 1);
  EXPECT_EQ(FreeKeyInputHandle(handle), 0);
  EXPECT_EQ(r->inUse, 0);
  EXPECT_EQ(r->text, nullptr);
  EXPECT_EQ(GetTrackedLiveCount(), live);
  EXPECT_EQ(FreeKeyInputHandle(handle), -1);
  EXPECT_EQ(GetKeyInputRecord(256), nullptr);

  // Freeing them all frees every line.
  for (int i : {0, 255}) {
    GetKeyInputRecord(i)->inUse = 1;
    GetKeyInputRecord(i)->text = static_cast<char*>(QZ_ALLOC(8));
  }
  FreeAllKeyInputHandles();
  EXPECT_EQ(GetTrackedLiveCount(), live);
  EXPECT_EQ(GetKeyInputRecord(255)->inUse, 0);
}

TEST_F(TypedTextTest, DeletingTheSelectionCollapsesIt) {
  const struct {
    int start;
    int end;
    const char* left;
    int cursor;
  } cases[] = {{1, 3, "adef", 1}, {3, 1, "adef", 1}, {4, 99, "abcd", 4}, {2, 2, "abcdef", 2}, {0, 6, "", 0}};
  for (const auto& c : cases) {
    char text[16] = "abcdef";
    KeyInputRecord r{};
    r.text = text;
    r.maxLength = 15;
    r.selectStart = c.start;
    r.selectEnd = c.end;
    DeleteSelectedInputText(&r);
    EXPECT_STREQ(text, c.left) << c.start << "-" << c.end;
    EXPECT_EQ(r.cursor, c.cursor);
    EXPECT_EQ(r.selectStart, -1);
    EXPECT_EQ(r.selectEnd, -1);
  }
  char text[8] = "abc";
  KeyInputRecord none{};
  none.text = text;
  none.selectStart = none.selectEnd = -1;
  DeleteSelectedInputText(&none);
  EXPECT_STREQ(text, "abc");
}

}  // namespace
