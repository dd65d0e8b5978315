// The animation lists: the field, overlay and static lists of the game object, each a
// list of Animation values in ascending depth order (ties keep their order), drawn front
// first. The field list holds the map's sprites, the overlay list what is shown over the
// field, the static list the stage background. StepAnimations steps the field and overlay
// lists; its answer is the animation gate: while anything is busy, menus and turns wait.
#pragma once

#include <cstdint>
#include <list>
#include <optional>

#include "game/presentation/animation.h"

using AnimationList = std::list<Animation>;
using AnimationPosition = AnimationList::iterator;

// Point into the game object's lists from the program's start on.
extern AnimationList* g_fieldList;
extern AnimationList* g_overlayList;
extern AnimationList* g_staticList;

// Cell-marker kinds (a marker's variant); its picture index holds its colour index.
constexpr int32_t kMarkerHover = 0;
constexpr int32_t kMarkerRange = 1;
constexpr int32_t kMarkerAttacked = 2;

// What StepAnimations answers.
constexpr int32_t kGateBusy = 1;
constexpr int32_t kGateIdle = -1;        // no field step this time, nothing busy
constexpr int32_t kGateIdleStepped = -2;  // the field list stepped, nothing busy

// A marker of that kind on the cell, in colour 3; the field list stays sorted.
void AddAnimationAtCell(int32_t markerKind, int32_t column, int32_t row);
// Marks the cell as attacked: its attacked-cell markers show in colour 4 for 30 field
// steps, holding the gate, and then go.
void MarkCellAndHoldSprites(int32_t column, int32_t row);
// Appends a picture on the cell to the field list, unsorted; the picture's record gets
// one more reference, which the animation's removal gives back.
void PlaceCellPicture(int32_t layer, int32_t pictureKind, int32_t frame, int32_t pictureIndex, uint8_t dim,
                      int32_t column, int32_t row);
// Appends the free picture (kind 10, index 1) at the point.
void AddPictureAnimationAt(AnimationList& list, int32_t x, int32_t y);

// The first animation from `start` (else the front) that the key of that layer and cell
// matches. When there is none: with a found flag the flag is 0, without one the error is
// shown and the game's error flag set; either way the front comes back, which is the end
// of an empty list, so callers look at the flag first.
AnimationPosition FindCellSprite(AnimationList& list, int32_t layer, int32_t column, int32_t row,
                                 uint8_t* found = nullptr, std::optional<AnimationPosition> start = std::nullopt);
// The same over the field list for cell markers.
AnimationPosition FindCellMarker(int32_t column, int32_t row, uint8_t* found, AnimationPosition start);
// The first free picture of layer 0 at the point (or at the depth of a free layer-0 key),
// or the end.
AnimationPosition FindAnimationAtCell(AnimationList& list, int32_t x, int32_t y);

// Each removal gives the animation's picture key back to the image table.
bool EraseAnimation(AnimationList& list, AnimationPosition position);
// Removes the first animation the key matches; false, with the error shown, when none
// does.
bool DeleteAnimation(const Animation& key, AnimationList& list);
void RemoveFinishedAnimations(AnimationList& list);
void ClearAnimationList(AnimationList& list);
void RemoveCellMarkers();

// Stable: equal depths keep their order.
void SortAnimationList(AnimationList& list);
void DrawAnimationList(AnimationList& list);
// The alpha of the field's pictures of kinds 1, 4 and 6.
void SetMarkerAlpha(int32_t value);
// Steps the field list once per 5 ticks of the play clock and the overlay list every
// call: kGateBusy while anything moves, else kGateIdleStepped or kGateIdle.
int32_t StepAnimations();
