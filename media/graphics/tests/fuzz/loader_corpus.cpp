// Writes the loaders' fuzz corpus (valid pictures of every loader's variants and a few
// damaged ones) into the folder named on the command line, one subfolder per loader.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "media/graphics/tests/support/image_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::filesystem::remove_all(root);
  size_t count = 0;
  for (const fixtures::CorpusFile& file : fixtures::LoaderCorpus()) {
    if (file.bytes.empty()) {
      std::fprintf(stderr, "could not make %s\n", file.name.c_str());
      return 1;
    }
    const std::filesystem::path path = root / file.name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(file.bytes.data(), std::streamsize(file.bytes.size()));
    ++count;
  }
  std::printf("%zu corpus files in %s\n", count, root.c_str());
  return 0;
}
