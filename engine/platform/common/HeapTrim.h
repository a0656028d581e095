#pragma once
// Hands the heap's free pages back to the system. After loading, the driver's
// shader compiler and the decoders leave large holes in the heap that later
// frames never fill; where the C library can return them (glibc), they stop
// counting as the game's memory. Elsewhere (the browser, phones' C libraries)
// it does nothing.
namespace engine {

void ReturnFreeHeapPages();

}  // namespace engine
