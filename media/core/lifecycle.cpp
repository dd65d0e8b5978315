#include "media/core/lifecycle.h"

#include "media/core/library_state.h"

// Until the main window exists there is nothing to dispatch: the pump only reports
// whether the end was requested.
int PumpWindowMessages() { return g_libEndRequest ? -1 : 0; }
