// The image table: every picture the game draws is looked up here. A record holds the
// graphs of one picture file cut into a grid of equal cells and answers to one or more
// keys (kind, index, variant); one file may stand in several records cut in different
// grids, which then share its name and its whole picture.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct ImageRecord {
  int32_t kind;                     // the kind of the record's first registration
  std::vector<int32_t> indexKeys;
  std::vector<int32_t> variantKeys;  // parallel to indexKeys; -1 where there is no variant
  int32_t cellWidth, cellHeight;
  std::shared_ptr<const std::string> fileName;  // shared by the records of one file
  int32_t pictureCount;             // x divisions × y divisions
  int32_t xDivisions, yDivisions;
  int32_t wholeWidth, wholeHeight;
  int32_t addedPieces;              // cut out of the whole picture after the grid
  std::vector<int32_t> pictureHandles;  // the grid row by row, then the added pieces
  std::shared_ptr<int32_t> wholePicture;  // the file as one graph; shared like the name
};

// A list, so that a record's position stays valid while the record lives, whatever is
// registered after it.
using ImageTable = std::list<ImageRecord>;
using ImageRecordPosition = ImageTable::iterator;

extern ImageTable g_imageTable;

// No grid may hold more pictures than the graph table holds graphs.
constexpr int64_t kMostGridPictures = 32768;

// The first record of that kind holding the key, keys compared from the last to the
// first; the end position when there is none.
ImageRecordPosition FindImageRecord(int32_t kind, int32_t index, int32_t variant, uint8_t* found = nullptr);
// Picture n of the record (-1 means picture 0); -1 for the end position, for a picture
// that failed to load, and for a number outside the record, with the message the first
// time a number of the file is asked for (none when the file itself did not load, which
// was reported when it was registered).
int32_t GetImageHandle(ImageRecordPosition record, int32_t n);
int32_t GetImageHandleByKey(int32_t kind, int32_t index, int32_t variant, int32_t n);
// The file under "./Img/" cut into x by y pictures, found again by the key. A file that
// does not load is reported the first time in a run.
ImageRecordPosition RegisterImage(const char* fileName, int32_t xDivisions, int32_t yDivisions, int32_t kind,
                                  int32_t index, int32_t variant);
// True while the record keeps other keys.
bool RemoveImageKey(int32_t kind, int32_t index, int32_t variant);
void FreeAllImages();
// Cuts a piece of the whole picture of the button-frame record (kind 9, index 10) and
// appends it after the record's pictures.
bool AddButtonFramePiece(int32_t sourceY, int32_t width, int32_t height);
// The same on a given record, 15 pixels high.
bool AddRecordSubPicture(int32_t sourceY, int32_t width, ImageRecordPosition record);
