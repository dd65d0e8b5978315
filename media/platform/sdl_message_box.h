// The library's own message box over SDL (internal to the SDL window backend).
#pragma once

#include <SDL.h>

#include <string>

namespace plat {

// Shows the box (box_picture.h) in a small window of its own, over the owner when there
// is one, and waits until it is closed: by its OK button, by Enter, Space or Escape, or by
// the desktop's close. Meanwhile the events of the program's other windows wait in SDL's
// queue for the next pump, as the game waits for the box. False, with nothing shown, when
// no font or window can be had: the caller shows the text another way.
bool RunSdlMessageBox(SDL_Window* owner, const std::string& captionUtf8, const std::string& textCp932);

}  // namespace plat
