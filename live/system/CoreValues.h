// One word of what the core answers for an item of a display or a buffer it knows: 0 when it
// writes nothing (a refused item) and for id 0, which the core is not asked about (it would
// leave an error pending). The answer's room is four words, as wide as any item the engine
// reads.
#pragma once

long CoreDisplayValue(long display, long item);
long CoreBufferValue(long buffer, long item);
