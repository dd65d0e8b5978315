// Writes the shader pack driver's seeds into the folder named on the command line: the
// built-in archive image and the pack it carries, and a pack of many blobs, bare and as an
// archive image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/core/archive.h"
#include "media/graphics/shaders.h"
#include "tools/archive_writer.h"

extern const unsigned char kBuiltinShaderArchive[];
extern const std::size_t kBuiltinShaderArchiveSize;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the bytes whole, replacing any file at the path; a failed open or write is not reported.
void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Wraps a pack as the archive image the loader takes: a one-entry archive under the pack's name,
// compressed as one block. A failed build gives an empty result, which main refuses.
Bytes ImageOf(const Bytes& pack) {
  qzarc::ArchiveBuilder builder;
  builder.AddFile(kShaderPackName, std::string(pack.begin(), pack.end()));
  Bytes archive;
  std::string error;
  if (!builder.Build({4, true, "", false}, archive, error)) return {};
  return qzarc::CompressBlock(archive.data(), archive.size());
}

// The pack the program carries, unpacked from its image.
Bytes BuiltInPack() {
  // Decompression runs twice: first with no buffer to learn the unpacked size, then into a buffer
  // of that size. A size of zero or less gives an empty pack.
  const int64_t imageSize = DecompressArchiveData(kBuiltinShaderArchive, nullptr);
  if (imageSize <= 0) return {};
  Bytes image(static_cast<size_t>(imageSize));
  DecompressArchiveData(kBuiltinShaderArchive, image.data());
  ArchiveRecord record;
  InitArchiveRecord(&record);
  Bytes pack;
  ArchiveFileState entry;
  // If the image or its pack entry cannot be opened, the pack stays empty, and main rejects it as
  // no longer than a header.
  if (OpenArchiveImage(&record, image.data(), image.size(), nullptr) == 0 &&
      OpenArchiveEntry(&entry, &record, kShaderPackName, 0) == 0) {
    pack.resize(entry.size);
    ReadArchiveEntry(&entry, pack.data(), entry.size);
    CloseArchiveEntry(&entry);
  }
  // The archive is closed on every path, since the record was initialised before any open was
  // tried.
  CloseArchive(&record);
  return pack;
}

// Blobs in the first slots of both tables and scattered through them.
Bytes ManyBlobs() {
  // The header starts zeroed, so every slot not listed below has size 0 and no blob.
  Bytes pack(kShaderPackHeaderSize, 0);
  const int slots[] = {0,
                       1,
                       2,
                       5,
                       6,
                       1000,
                       kTestVertexShaderSlot,
                       kVertexShaderSlots - 1,
                       kVertexShaderSlots,
                       kVertexShaderSlots + kTestPixelShaderSlot,
                       kVertexShaderSlots + kPixelShaderSlots - 1};
  for (int slot : slots) {
    // Sizes run from 3 to 31 (slot 1000 gives 3 + 1000 % 29 = 17), so every blob is non-empty and
    // its high size byte is 0.
    const uint16_t size = static_cast<uint16_t>(3 + slot % 29);
    // Low byte first, the order the driver's SizeAt reads.
    pack[2 * slot] = static_cast<uint8_t>(size);
    pack[2 * slot + 1] = static_cast<uint8_t>(size >> 8);
    // Blobs follow the order the slots are listed in, and each byte is slot + i cut to 8 bits.
    for (uint16_t i = 0; i < size; ++i) pack.push_back(static_cast<uint8_t>(slot + i));
  }
  return pack;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  // The folder is emptied first, so only the four seeds written below remain in it.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const Bytes builtIn(kBuiltinShaderArchive, kBuiltinShaderArchive + kBuiltinShaderArchiveSize);
  const Bytes pack = BuiltInPack();
  const Bytes many = ManyBlobs();
  const Bytes manyImage = ImageOf(many);
  if (pack.size() <= kShaderPackHeaderSize || manyImage.empty()) {
    std::fprintf(stderr, "could not make the seeds\n");
    return 1;
  }
  Write(root / "builtin.image", builtIn);
  Write(root / "builtin.pack", pack);
  Write(root / "many.pack", many);
  Write(root / "many.image", manyImage);
  std::printf("4 seeds in %s\n", root.c_str());
  return 0;
}
