// The library's entry points.
#pragma once

// One pass of the message pump under the library lock: 0 to go on, -1 when the
// program must end.
int PumpWindowMessages();
