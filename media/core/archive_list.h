// The list of open archives, as far as the library's start and end use it.
#pragma once

// Closes every archive that no file uses any more; 0.
int CloseIdleArchives();
