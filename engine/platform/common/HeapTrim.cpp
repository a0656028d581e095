/*
 * Asks glibc to release free heap memory, and does nothing on other builds.
 */
#include "engine/platform/common/HeapTrim.h"

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

namespace engine {

void ReturnFreeHeapPages() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  malloc_trim(0);
#endif
}

}  // namespace engine
