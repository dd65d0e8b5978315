// Writing pictures: RGBA PNG files through libpng, under the game folder.
//
// The game finds its pictures by the names its tables give ("UI/title_02.png",
// "ui\command_background.png", "enemy\attack\dragon\dragon7.png"), below "./Img/". On
// disk each folder has one lower-case name and the path layer matches names without
// regard to case, so every spelling the game uses finds the one file.
//
// Transparency is alpha. The game also keys colours out: black for the pictures loaded
// before the first config read, (255, 0, 128) after it, (79, 132, 62) for the class
// pictures, and on a 16-bit screen every colour that comes to a key's R5G6B5 value. So
// no opaque pixel may come near any key: the writer moves such a pixel one visible step
// away, and fully transparent pixels carry the picture's own key colour.
#pragma once

#include <string>
#include <vector>

#include "tools/sampledata/canvas.h"

namespace sampledata {

enum class ColourKey { kBlack, kMagenta, kClassGreen };

class PictureWriter {
 public:
  explicit PictureWriter(std::string root) : root_(std::move(root)) {}

  // A picture the game names: written to <root>/Img/<name with lower-case folders>.
  void WriteImage(const std::string& gameName, const Canvas& picture, ColourKey key = ColourKey::kMagenta);
  // A file at a path relative to the root ('/'-separated, as given).
  void WriteFile(const std::string& path, const Canvas& picture, ColourKey key);

  int written() const { return written_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::string root_;
  int written_ = 0;
  std::vector<std::string> failures_;
};

// "UI\\boss_toka_no_are/boss_1.png" -> "Img/ui/boss_toka_no_are/boss_1.png".
std::string ImagePathOnDisk(const std::string& gameName);

// Lays equal frames out row by row, `columns` to a row.
Canvas Sheet(const std::vector<Canvas>& frames, int columns);

}  // namespace sampledata
