// Graphs from picture and movie files, and what a graph remembers of its file: the source
// name (shared by every graph cut from one file) and the caller's lost flag.
#include <cstring>

#include "media/core/file_access.h"
#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/image_loader.h"
#include "media/sound/sound_system.h"

namespace {

// Logs a line naming a file, formatted as given (some of these lines end without a line
// end, so the next log text continues them).
void LogWithFileName(const char* format, const char* fileName) {
  char text[kQzMaxPath + 256];
  FormatStringN(text, sizeof text, format, fileName != nullptr ? fileName : "");
  WriteLog(text);
}

void ReleaseSourceName(GraphSourceName* name) {
  if (name != nullptr && --name->RefCount == 0) QZ_FREE(name);
}

// A picture file and its alpha image by name; released with the object.
class LoadedPicture {
 public:
  // From the file, or from the memory block when data is given (which has no alpha image).
  explicit LoadedPicture(const char* fileName, const void* data = nullptr, size_t size = 0, int mirror = 0) {
    const int fromMemory = data != nullptr ? 1 : 0;
    const int result = LoadBaseImage(fromMemory ? nullptr : fileName, data, size, fromMemory, nullptr, 0,
                                     fromMemory ? 2 : 0, &image_, &alpha_, mirror);
    loaded_ = result >= 0;
    hasAlpha_ = result == 0;
  }
  ~LoadedPicture() {
    ReleaseBaseImage(&image_);
    ReleaseBaseImage(&alpha_);
  }
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;

  bool Loaded() const { return loaded_; }
  BaseImage* Image() { return &image_; }
  BaseImage* Alpha() { return hasAlpha_ ? &alpha_ : nullptr; }
  void Mirror() {
    MirrorBaseImage(&image_);
    if (hasAlpha_) MirrorBaseImage(&alpha_);
  }

 private:
  BaseImage image_{};
  BaseImage alpha_{};
  bool loaded_ = false;
  bool hasAlpha_ = false;
};

}  // namespace

int AttachGraphLostFlag(int handle, int32_t* flag) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  record->LostFlag = flag;
  if (flag != nullptr) *flag = 0;
  return 0;
}

int SetGraphSourceName(int handle, const char* fileName, int otherGraph) {
  GraphRecord* record = LookupGraphRecord(handle);
  if (record == nullptr) return -1;
  // The new name is made before the old one is dropped: the file name may be the text of
  // the graph's own name block (a reload from the file it remembers).
  GraphSourceName* name = nullptr;
  int result = 0;
  if (fileName != nullptr) {
    char fullPath[kQzMaxPath];
    if (MakeFullPath(fileName, fullPath, sizeof fullPath, nullptr) != 0) {
      result = -1;
    } else {
      const size_t length = std::strlen(fullPath);
      name = static_cast<GraphSourceName*>(QZ_ALLOC(sizeof(GraphSourceName) + length + 1));
      if (name == nullptr) {
        result = WriteLog("転送する画像ファイルのファイル名を保存するメモリ領域の確保に失敗しました\n");
      } else {
        name->RefCount = 1;
        std::memcpy(SourceNameText(name), fullPath, length + 1);
      }
    }
  } else if (otherGraph != -1) {
    const GraphRecord* other = LookupGraphRecord(otherGraph);
    if (other == nullptr) {
      result = -1;
    } else {
      name = other->SourceName;
      if (name != nullptr) ++name->RefCount;
    }
  }
  ReleaseSourceName(record->SourceName);
  record->SourceName = name;
  return result;
}

int LoadImageAsDividedGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handles,
                            int flag, int reverse) {
  WaitWhileInactive();
  LoadedPicture picture(fileName);
  if (!picture.Loaded()) {
    LogWithFileName("右記のグラフィックファイルのロードに失敗しました：%s", fileName);
    return -1;
  }
  if (reverse == 1) picture.Mirror();
  const int result = CreateDividedGraphsFromImage(picture.Image(), picture.Alpha(), allNum, xNum, yNum, sizeX, sizeY,
                                                  handles, flag, reverse, 0);
  if (result == 0) {
    // One name block for the whole file, shared by every graph made from it.
    int named = -1;
    for (int i = 0; i < allNum; ++i) {
      if (handles[i] == -1) continue;
      if (named == -1) {
        SetGraphSourceName(handles[i], fileName, -1);
        named = handles[i];
      } else {
        SetGraphSourceName(handles[i], nullptr, named);
      }
    }
  }
  return result;
}

int LoadDividedGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handles,
                     int flag) {
  return LoadImageAsDividedGraph(fileName, allNum, xNum, yNum, sizeX, sizeY, handles, flag == 0 ? 1 : 0, 0);
}

int LoadImageFileToGraph(const char* fileName, int flag, int mirror, int movieOption) {
  if (!IsGraphicsInitialised()) return -1;
  WaitWhileInactive();
  {
    LoadedPicture picture(fileName);
    if (picture.Loaded()) {
      if (mirror == 1) picture.Mirror();
      const int handle = CreateGraphFromImage(picture.Image(), picture.Alpha(), flag, mirror, 0);
      if (handle != -1) SetGraphSourceName(handle, fileName, -1);
      return handle;
    }
  }

  // Not a picture: a movie, if the file is there at all.
  const FileHandle file = fileName != nullptr ? OpenFileForRead(fileName, 0) : 0;
  if (file == 0) {
    LogWithFileName("グラフィックファイル %s がありません", fileName);
    return -1;
  }
  FileCloseThunk(file);
  int width = 0, height = 0;
  const int movie = OpenMovie(fileName, &width, &height, movieOption);
  if (movie < 0) {
    LogWithFileName("右記のグラフィックファイルのロードに失敗しました：%s \n", fileName);
    return -1;
  }
  return MakeMovieGraph(movie, width, height, fileName);
}

int LoadImageAsGraph(const char* fileName, int flag) { return LoadImageFileToGraph(fileName, flag == 0 ? 1 : 0, 0, 0); }

int MakeMovieGraph(int movie, int width, int height, const char* fileName) {
  const GraphCreateSettings saved = g_graphSettings;
  g_graphSettings.BitDepth = QueryColorDepth();
  g_graphSettings.MovieGraph = 1;
  g_graphSettings.AlphaTest = 0;
  g_graphSettings.TextureFlag = 1;
  g_graphSettings.RenderTarget = 1;
  const MovieRecord* record = GetMovieRecord(movie);
  const int handle = AddGraphHandle();
  const int made = SetUpGraphImage(handle, width, height, record != nullptr ? record->AlphaHalf : 0, 0, 0, -1);
  g_graphSettings = saved;
  if (made != 0) {
    LogWithFileName("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s", fileName);
    // Nothing would close the movie again.
    CloseMovie(movie);
    return -1;
  }
  LookupGraphRecord(handle)->Movie = movie;
  SetMovieFrameCallback(movie, &GraphLoadCallback, handle);
  return handle;
}

int ReloadGraphFromImageFile(const char* fileName, const void* memoryImage, int memorySize, int handle, int flag,
                             int mirror) {
  if (memoryImage != nullptr && memorySize < 0) return -1;
  LoadedPicture picture(fileName, memoryImage, memoryImage != nullptr ? static_cast<size_t>(memorySize) : 0,
                        mirror == 1 ? 1 : 0);
  if (!picture.Loaded()) return -1;
  return WriteBaseImageToGraph(picture.Image(), picture.Alpha(), handle, flag, 0, 0);
}
