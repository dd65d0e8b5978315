// The archive list in its simplest valid form, until the archive work replaces this
// file: no archive is ever open, so there is none to close.
#include "media/core/archive_list.h"

int CloseIdleArchives() { return 0; }
