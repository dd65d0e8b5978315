// TEMPORARY stand-in until the graphics lifecycle lands: replaced at the merge.
#pragma once
inline int MeasureVerticalBlank() { return 0; }
