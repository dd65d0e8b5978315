// Items: what the units carry and use. Only the wear of the durable item is declared
// here so far.
#pragma once

#include <cstdint>

// While the durable item is held its gauge drops by the amount; -1 when that wears it
// out, else 0.
int32_t WearDurableItem(int32_t amount);
