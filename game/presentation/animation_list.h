// The animation lists: the field, overlay and static lists of the game object, each a
// list of Animation values in ascending depth order (ties keep their order).
#pragma once

#include <list>

#include "game/presentation/animation.h"

using AnimationList = std::list<Animation>;
