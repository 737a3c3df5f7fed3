// The flip chains this driver has made and that still exist, and which of them a buffer
// holds. A buffer over "caller memory" with the flip bit takes over a chain named by a 32-bit
// word: only a chain found here, and held by no other buffer, may be taken, so a word that
// names anything else (zeroed memory, a freed chain, another buffer's chain) is refused
// instead of being deleted as a surface later.
#pragma once

#include <cstdint>

class DDrawSurface;

namespace live_surfaces {

// Called by the surface itself when its chain exists and when it goes.
void Add(DDrawSurface* surface);
void Remove(DDrawSurface* surface);

// The live chain the word names, now held by the caller; null when the word names no live
// chain or one that is held already.
DDrawSurface* Take(uint32_t word);
// Marks a chain that its maker keeps as held, so that no word can take it; false when it is
// not a live chain.
bool Hold(DDrawSurface* surface);

}  // namespace live_surfaces
