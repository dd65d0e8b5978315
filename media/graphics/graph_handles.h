// Graph handles: the library-wide table of graphs and the calls that make graphs (blank,
// from a decoded image, from a picture or movie file, divided into pictures, cut from
// another graph), refill them and delete them.
//
// A handle is ((check | 0x800) << 16) | slot: the type 0x08000000 and the 11-bit check
// number of the slot's record come out of one shift. Every call answers a bad handle
// (negative, another type, a slot of 32768 or more, an empty slot, another check number)
// with -1. Main thread only.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/graphics/base_image.h"
#include "media/graphics/graph_record.h"

struct MovieRecord;

constexpr int kMaxGraphHandles = 32768;
constexpr int32_t kGraphHandleType = 0x08000000;

// --- the table ---

// A new, empty record and its handle. A full table, or no memory for the record, ends the
// program through the fatal path.
int AddGraphHandle();
// The record of a live handle, or null.
GraphRecord* LookupGraphRecord(int handle);
// Live graphs, and one past the highest slot in use (0 when the table is empty).
int GetGraphCount();
int GetGraphHighWater();
// The record in a slot, or null for an empty slot or one outside the table.
GraphRecord* GraphRecordAtSlot(int slot);

// --- making graphs ---

// Gives the graph of a new handle its picture, made from the current creation settings;
// mipLevels -1 asks for the default count. A size below 1 or any failure deletes the
// graph again; 0 or -1.
int SetUpGraphImage(int handle, int width, int height, int alphaChannel, int paletteFlag, int compressionKind,
                    int mipLevels);
// A graph of the size whose pixels are not set; the alpha channel as SetBlankGraphAlpha
// says. Handle, or -1 (also for a size below 1, before any handle is taken).
int MakeBlankGraph(int width, int height);
// An empty graph sized and formatted for a decoded image and its optional separate alpha
// image (which must be of the same size). Handle or -1.
int AllocGraphForBaseImage(const BaseImage* image, const BaseImage* alphaImage);
// Puts the source rectangle of the image (null: all of it) into the graph at destX, destY
// and remembers where the graph lies in the file, the load option and the source name
// (null: none). -1 before graphics start or for a bad handle.
int ReloadGraphPixels(const BaseImage* image, const BaseImage* alphaImage, const QzRect* sourceRect, int destX,
                      int destY, int handle, uint32_t loadOption, const char* sourceName);
// The same for the rectangle of the graph's size at x, y of the image, into the whole graph.
int ReloadGraphPixelsAt(const BaseImage* image, const BaseImage* alphaImage, int x, int y, int handle,
                        uint32_t loadOption, const char* sourceName);
// A graph holding the image. With mirrorA and mirrorB both 1 the picture is mirrored left
// to right (the caller's images come back unchanged). The flag has no effect. Handle or -1.
int CreateGraphFromImage(BaseImage* image, BaseImage* alphaImage, int flag, int mirrorA, int mirrorB);
// Puts an image of exactly the graph's size into an existing graph; 0 or -1.
int WriteBaseImageToGraph(BaseImage* image, BaseImage* alphaImage, int handle, int flag, int mirrorA, int mirrorB);
// A new graph for the rectangle x, y, width, height of a graph, sharing its picture. The
// corner must lie inside the graph and the size be at least 1; a size running past the
// right or bottom edge is cut there. Handle or -1.
int MakeSubGraph(int x, int y, int width, int height, int handle);
// Cuts the image into pictures of sizeX by sizeY, row by row (at most yNum rows of at most
// xNum), until allNum handles are written to `handles`; with reverse 1 each row is taken
// from its right end. Entries past the pictures that the grid holds get -1. A cut that
// fails deletes every graph made; 0 or -1.
int CreateDividedGraphsFromImage(BaseImage* image, BaseImage* alphaImage, int allNum, int xNum, int yNum, int sizeX,
                                 int sizeY, int* handles, int flag, int reverse, int mirror);

// --- graphs from files ---

// The picture file (and its alpha image by name) cut as CreateDividedGraphsFromImage does;
// every graph made remembers the file. 0 or -1.
int LoadImageAsDividedGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handles,
                            int flag, int reverse);
// The game's form: its flag is passed inverted, reverse 0.
int LoadDividedGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handles,
                     int flag);
// A graph of the picture file (and its alpha image by name), which it remembers; a file
// that no image loader takes is opened as a movie whose frames the graph then shows.
// Handle or -1.
int LoadImageFileToGraph(const char* fileName, int flag, int mirror, int movieOption);
// The game's form: its flag is passed inverted, mirror and movie option 0.
int LoadImageAsGraph(const char* fileName, int flag);
// The graph of an open movie of width x height: made under the movie settings (the
// screen's depth, render target, texture flag, no alpha test), which are put back
// afterwards, and fed by the movie from then on. fileName is for the log. Handle or -1.
int MakeMovieGraph(int movie, int width, int height, const char* fileName);
// Reloads an existing graph from a picture file (memoryImage null) or a picture in memory
// of the graph's size; 0 or -1.
int ReloadGraphFromImageFile(const char* fileName, const void* memoryImage, int memorySize, int handle, int flag,
                             int mirror);

// --- deleting ---

// 0 or -1. The second argument is ignored.
int DeleteGraphHandle(int handle, int unused = 0);
// Deletes every graph; 0.
int DeleteAllGraphs();

// --- what a graph remembers ---

// Stores the caller's word, set to 1 when the graph is deleted (null: none), and sets the
// word to 0. 0, or -1 for a bad handle.
int AttachGraphLostFlag(int handle, int32_t* flag);
// Gives the graph the full path of fileName as its source name; with no file name it
// shares the source name of otherGraph, or has none when otherGraph is -1. The graph's
// previous name is dropped. 0 or -1.
int SetGraphSourceName(int handle, const char* fileName, int otherGraph);

// --- pixels of graph originals ---

// Builds the graph's drawing tail from its rectangle in its original; 0 or -1.
int BuildGraphDrawInfo(int handle);
// The new graph shares the parent's original and source name and shows the rectangle x,
// y, width, height of the parent; 0 or -1.
int ShareGraphOriginal(int newHandle, int parentHandle, int x, int y, int width, int height);
// Puts the source rectangle of the image (null: all of it) into the graph: at destX, destY
// of the whole original with addressing 1, of the graph otherwise (only the graph's own
// rectangle is written then). -1 before graphics start, for a bad handle or when nothing
// of the rectangle lands in the graph; 0 at once for an empty source rectangle.
int UploadImageToTextures(int handle, const QzRect* sourceRect, int destX, int destY, const BaseImage* image,
                          const BaseImage* alphaImage, int blendImageFlag, int transFlag, int addressing);
// Releases what an original made as a render target keeps besides its pixels.
int ReleaseRenderTargetExtras(GraphOriginal* original);
// The routine a movie calls for each new frame of the graph that shows it.
void GraphLoadCallback(MovieRecord* movie, int handle);
