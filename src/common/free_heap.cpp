#include "common/free_heap.h"

#include <malloc.h>

namespace tz {

// glibc keeps what a thread freed in that thread's arena, and after a large block is freed it serves the
// next large ones from the arenas instead of from mappings of their own; neither goes back by itself.
// Without this, the host kept the peak of every restore, and the next one, on another worker thread,
// added its own on top.
void release_free_heap() { malloc_trim(0); }

}  // namespace tz
