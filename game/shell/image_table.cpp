#include "game/shell/image_table.h"

#include <algorithm>
#include <iterator>

#include "game/shell/messages.h"
#include "media/qzlib.h"

namespace {


// Loads the grid pictures of a record whose whole picture and sizes are set. False when
// a picture is missing.
bool LoadGridPictures(ImageRecord& record, const std::string& path) {
  if (record.xDivisions < 1 || record.yDivisions < 1 || record.cellWidth < 1 || record.cellHeight < 1) {
    return false;
  }
  const int64_t count = static_cast<int64_t>(record.xDivisions) * record.yDivisions;
  // A grid asking for more graphs than can exist at once is refused before anything is
  // allocated for it.
  if (count > kMostGridPictures) return false;
  if (count == 1) {
    record.pictureHandles.assign(1, LoadImageAsGraph(path.c_str(), 0));
  } else {
    record.pictureHandles.assign(static_cast<size_t>(count), -1);
    if (LoadDividedGraph(path.c_str(), record.pictureCount, record.xDivisions, record.yDivisions,
                         record.cellWidth, record.cellHeight, record.pictureHandles.data(), 0) != 0) {
      return false;
    }
  }
  return record.pictureHandles[0] != -1;
}

void SetGrid(ImageRecord& record, int32_t xDivisions, int32_t yDivisions) {
  record.xDivisions = xDivisions;
  record.yDivisions = yDivisions;
  const int64_t count = static_cast<int64_t>(xDivisions) * yDivisions;
  record.pictureCount = count >= INT32_MIN && count <= INT32_MAX ? static_cast<int32_t>(count) : 0;
  record.cellWidth = xDivisions > 0 ? record.wholeWidth / xDivisions : 0;
  record.cellHeight = yDivisions > 0 ? record.wholeHeight / yDivisions : 0;
}

// A file is reported once in a run, however often the stage loads register it.
void ReportLoadError(const std::string& fileName) {
  LogAndShowTextOnce(FormatMessageText(" %s 読み込みエラー", fileName.c_str()));
}

bool HoldsKey(const ImageRecord& record, int32_t index, int32_t variant) {
  for (size_t i = record.indexKeys.size(); i-- > 0;) {
    if (record.indexKeys[i] == index && record.variantKeys[i] == variant) return true;
  }
  return false;
}

// The grid pictures and added pieces are the record's own: they go with it. The whole
// picture goes with the last record of its file.
void DeleteRecordGraphs(const ImageRecord& record, bool lastOfFile) {
  for (int32_t handle : record.pictureHandles) {
    if (handle != -1) DeleteGraphHandle(handle, 0);
  }
  if (lastOfFile && record.wholePicture && *record.wholePicture != -1) {
    DeleteGraphHandle(*record.wholePicture, 0);
    *record.wholePicture = -1;
  }
}

bool CutPiece(ImageRecord& record, int32_t sourceY, int32_t width, int32_t height) {
  const int32_t whole = record.wholePicture ? *record.wholePicture : -1;
  const int32_t piece = MakeSubGraph(0, sourceY, width, height, whole);
  if (piece == -1) return false;
  record.pictureHandles.push_back(piece);
  record.addedPieces += 1;
  return true;
}

}  // namespace

ImageRecordPosition FindImageRecord(int32_t kind, int32_t index, int32_t variant, uint8_t* found) {
  auto it = std::find_if(g_imageTable.begin(), g_imageTable.end(), [&](const ImageRecord& record) {
    return record.kind == kind && HoldsKey(record, index, variant);
  });
  if (found != nullptr) *found = it != g_imageTable.end() ? 1 : 0;
  return it;
}

int32_t GetImageHandle(ImageRecordPosition record, int32_t n) {
  if (record == g_imageTable.end()) return -1;
  if (n == -1) n = 0;
  if (n < 0 || static_cast<int64_t>(n) >= static_cast<int64_t>(record->pictureCount) + record->addedPieces) {
    // Drawing asks every frame: each picture number of a file is reported once. A file
    // that did not load was reported then, and the pieces it should have held were never
    // cut: asking for them says nothing more.
    const bool fileLoaded = record->wholePicture && *record->wholePicture != -1;
    if (fileLoaded && FirstTimeMet(FormatMessageText("image %s #%d", record->fileName->c_str(), n))) {
      ShowMessage(n, 255, "指定した画像番号にはアクセス出来ません");
    }
    return -1;
  }
  // A record whose file did not load holds fewer pictures than its grid names.
  if (static_cast<size_t>(n) >= record->pictureHandles.size()) return -1;
  return record->pictureHandles[static_cast<size_t>(n)];
}

int32_t GetImageHandleByKey(int32_t kind, int32_t index, int32_t variant, int32_t n) {
  return GetImageHandle(FindImageRecord(kind, index, variant), n);
}

ImageRecordPosition RegisterImage(const char* fileName, int32_t xDivisions, int32_t yDivisions, int32_t kind,
                                  int32_t index, int32_t variant) {
  const std::string name = fileName != nullptr ? fileName : "";
  auto same = std::find_if(g_imageTable.begin(), g_imageTable.end(),
                           [&](const ImageRecord& record) { return *record.fileName == name; });
  if (same != g_imageTable.end() && same->xDivisions == xDivisions && same->yDivisions == yDivisions) {
    same->indexKeys.push_back(index);
    same->variantKeys.push_back(variant);
    return same;
  }

  const std::string path = "./Img/" + name;
  ImageRecord record{};
  record.kind = kind;
  record.indexKeys.push_back(index);
  record.variantKeys.push_back(variant);
  bool loaded;
  if (same == g_imageTable.end()) {
    record.fileName = std::make_shared<const std::string>(name);
    record.wholePicture = std::make_shared<int32_t>(LoadImageAsGraph(path.c_str(), 0));
    QueryGraphExtent(*record.wholePicture, &record.wholeWidth, &record.wholeHeight);
    SetGrid(record, xDivisions, yDivisions);
    loaded = *record.wholePicture != -1 && LoadGridPictures(record, path);
  } else {
    // The same file in another grid: a record of its own over the shared whole picture,
    // and the key answers in the first record too.
    record.fileName = same->fileName;
    record.wholePicture = same->wholePicture;
    record.wholeWidth = same->wholeWidth;
    record.wholeHeight = same->wholeHeight;
    SetGrid(record, xDivisions, yDivisions);
    loaded = *record.wholePicture != -1 && LoadGridPictures(record, path);
    same->indexKeys.push_back(index);
    same->variantKeys.push_back(variant);
  }
  if (!loaded) ReportLoadError(name);
  g_imageTable.push_back(std::move(record));
  return std::prev(g_imageTable.end());
}

bool RemoveImageKey(int32_t kind, int32_t index, int32_t variant) {
  for (auto it = g_imageTable.begin(); it != g_imageTable.end(); ++it) {
    if (it->kind != kind) continue;
    for (size_t i = 0; i < it->indexKeys.size(); ++i) {
      if (it->indexKeys[i] != index || it->variantKeys[i] != variant) continue;
      it->indexKeys.erase(it->indexKeys.begin() + static_cast<ptrdiff_t>(i));
      it->variantKeys.erase(it->variantKeys.begin() + static_cast<ptrdiff_t>(i));
      if (!it->indexKeys.empty()) return true;
      const bool lastOfFile = std::none_of(g_imageTable.begin(), g_imageTable.end(), [&](const ImageRecord& other) {
        return &other != &*it && *other.fileName == *it->fileName;
      });
      DeleteRecordGraphs(*it, lastOfFile);
      g_imageTable.erase(it);
      return false;
    }
  }
  return false;
}

void FreeAllImages() {
  size_t i = 0;
  while (!g_imageTable.empty()) {
    const ImageRecord& record = *std::next(g_imageTable.begin(), static_cast<ptrdiff_t>(i));
    RemoveImageKey(record.kind, record.indexKeys.back(), record.variantKeys.back());
    i += 1;
    if (i >= g_imageTable.size()) i = 0;
  }
}

bool AddButtonFramePiece(int32_t sourceY, int32_t width, int32_t height) {
  const ImageRecordPosition record = FindImageRecord(9, 10, -1);
  if (record == g_imageTable.end()) return false;
  return CutPiece(*record, sourceY, width, height);
}

bool AddRecordSubPicture(int32_t sourceY, int32_t width, ImageRecordPosition record) {
  if (record == g_imageTable.end()) return false;
  return CutPiece(*record, sourceY, width, 15);
}
