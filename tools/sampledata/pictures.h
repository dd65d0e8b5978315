// The families of the game's pictures, one drawing source each. Every function draws its
// pictures and hands them to the writer under the names the game uses.
#pragma once

#include "tools/sampledata/picture_output.h"

namespace sampledata {

// Button frames, the name plate and its bar, arrows, the page-wait sign, turn banners,
// the game-over picture, the stage-goal icons and the stage pictures.
void DrawInterfacePictures(PictureWriter& out);
// Backgrounds, the intro's logo and title pictures, and the bonus pictures.
void DrawScenePictures(PictureWriter& out);
// The five characters (idle, run and attack sheets), the bosses, the goal character and
// the class pictures.
void DrawUnitPictures(PictureWriter& out);
// The enemy kinds (idle and attack sheets) and the dragon.
void DrawEnemyPictures(PictureWriter& out);
// Spell and hit effects, trap effects, damage digits, pop-ups and the dragon's fog.
void DrawEffectPictures(PictureWriter& out);
// Map objects, floor tiles, decorations and items.
void DrawMapPictures(PictureWriter& out);
// The window icon and the cursors, written to the resource folder.
void DrawResourcePictures(PictureWriter& out);

}  // namespace sampledata
