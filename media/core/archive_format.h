// The archive file format: its constants, its cipher, the search keys of its names,
// its LZ compression and the wildcard match of its directory searches.
//
// An archive packs a directory tree into one file. Every byte of the file is enciphered
// by its file offset with a 12-byte key (see ApplyArchiveKey). All integers are
// little-endian.
//
// Header (24 bytes, 28 from version 4):
//   0 u16 magic "QZ"           2 u16 version (0 to 4)
//   4 u32 table block size     8 u32 file offset of the data area
//  12 u32 file offset of the table block
//  16 u32 file table offset    20 u32 directory table offset (both from the block start)
//  24 u32 code page of the names (version 4)
// The table block holds the name table at its start, then the file and directory tables.
// Name record: u16 key length in words, u16 key sum, the key words, the name as written
// (NUL-terminated). File entry (40 bytes, 44 from version 2): name offset, attributes
// (0x10 directory), creation, access and write times (u64 file times), data offset (a
// directory's: the offset of its record in the directory table), size, stored size
// (version 2: 0xFFFFFFFF when stored plainly). Directory record (16 bytes): a word the
// reader ignores, parent record offset (0xFFFFFFFF at the root), entry count, offset of
// its first entry in the file table. The root is the record at offset 0.
//
// Compressed block: u32 decoded size, u32 encoded size (with this 9-byte head), u8 escape
// byte, then the tokens (see DecodeArchiveBlock).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/byte_order.h"

constexpr uint16_t kArchiveMagic = 0x5A51;  // "QZ"
constexpr uint16_t kArchiveMaxVersion = 4;
constexpr size_t kArchiveHeaderSize = 24;
constexpr size_t kArchiveHeaderSizeV4 = 28;
constexpr size_t kArchiveEntrySizeV1 = 40;
constexpr size_t kArchiveEntrySizeV2 = 44;
constexpr size_t kArchiveDirectorySize = 16;
constexpr uint32_t kArchiveNoParent = 0xFFFFFFFFu;
constexpr uint32_t kArchiveStoredPlainly = 0xFFFFFFFFu;
constexpr uint32_t kArchiveDirectoryAttribute = 0x10;
constexpr size_t kArchiveBlockHeadSize = 9;
constexpr size_t kArchiveKeySize = 12;
// Longest match and distance of the compressed tokens.
constexpr uint32_t kArchiveMinMatch = 4;
constexpr uint32_t kArchiveMaxMatch = 8195;
constexpr uint32_t kArchiveMaxDistance = 1u << 24;
// A name of an archive entry, as written, fits a find record (259 bytes and its NUL).
constexpr size_t kArchiveMaxNameLength = 259;

// The two constant bytes of the cipher. The key of an archive made without a key string
// is derived from 12 copies of the fill byte; when an archive does not open under the
// key of the current setting, it is tried once more under 12 copies of the second key
// byte, taken as they are.
constexpr uint8_t kArchiveNoKeyFillByte = 0x7A;
constexpr uint8_t kArchiveSecondKeyByte = 0xD3;

// Code page of an archive's names to the character-set kind of its double-byte test:
// 932 gives 1, 949 gives 2, 950 gives 3, 936 gives 4, anything else 0.
int ArchiveCodeKindOf(uint32_t codePage);

// The 12-byte key of a key string (null or "" for none).
void DeriveArchiveKey(const char* keyString, uint8_t key[kArchiveKeySize]);
// The second fixed key: 12 copies of kArchiveSecondKeyByte.
void SecondArchiveKey(uint8_t key[kArchiveKeySize]);
// XORs each byte, which lies at file offset `fileOffset` + i, with key byte
// (fileOffset + i) mod 12. Enciphering and deciphering are the same operation.
void ApplyArchiveKey(void* data, size_t length, uint64_t fileOffset, const uint8_t key[kArchiveKeySize]);

// The search key of one name: the name up to a separator, a to z upper-cased (double-byte
// characters of the code kind copied whole), NUL-padded to whole words with at least one
// NUL, and the 16-bit sum of its bytes.
constexpr size_t kArchiveSearchKeyBytes = 1024;
struct ArchiveSearchKey {
  uint8_t bytes[kArchiveSearchKeyBytes];
  uint16_t sum;
  uint16_t words;
};
// Makes the key of the component that starts at `component`; returns the bytes of the
// component taken (the separator not included), or -1 when the key would not fit.
int MakeArchiveSearchKey(const char* component, int codeKind, ArchiveSearchKey* key);

// Decodes a compressed block of `sourceSize` bytes into `destination` (capacity bytes).
// Every token is checked against the input, every write against the block's decoded
// size and the capacity, and every distance against the bytes produced; a code whose
// distance-size bits are both set is corrupt, as is output shorter than the decoded size.
// Returns the decoded size, or -1 for a corrupt block.
int64_t DecodeArchiveBlock(const void* source, size_t sourceSize, void* destination, size_t capacity);
// The decoded size in a block's head (the block must hold its 9-byte head).
uint32_t ArchiveBlockDecodedSize(const void* source);
// The largest decoded size that `encodedSize` bytes of tokens can describe: a head
// claiming more is corrupt, whatever the tokens say.
uint64_t MaxArchiveDecodedSize(uint64_t encodedSize);

// Decompresses a block whose size is taken from its head. With a null destination only
// the decoded size is returned; otherwise the destination must hold that size. Returns
// the decoded size, or -1 when the block is corrupt.
int64_t DecompressArchiveData(const void* source, void* destination);

// Directory-search match of a name against a pattern, both upper-case: '?' any byte,
// a run of '*' at the end of the pattern the rest of the name, otherwise a star skips
// name bytes up to the first one equal to the pattern's next character (no
// backtracking); double-byte pairs of the code kind must be equal. 1 on a match.
int MatchWildcard(const char* name, const char* pattern, int codeKind);
