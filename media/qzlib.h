// QzLib: the media library's public header. Everything the game calls is reached
// from here.
#pragma once

#include "media/core/archive.h"
#include "media/core/archive_format.h"
#include "media/core/file_access.h"
#include "media/core/formatted_reader.h"
#include "media/core/input.h"
#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/math3d.h"
#include "media/core/memory.h"
#include "media/core/network.h"
#include "media/core/random.h"
#include "media/core/stream.h"
#include "media/core/timing.h"
#include "media/core/typed_text.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/base_image.h"
#include "media/graphics/image_loader.h"
#include "media/graphics/soft_image.h"
