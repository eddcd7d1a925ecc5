#include "Platform/ThreadArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ThreadArenas {

void growInLargeSteps()
{
#if defined(__GLIBC__)
    // Enough for what the loader thread allocates at start-up (about 4 MiB).
    constexpr int step = 8 * 1024 * 1024;
    mallopt(M_TOP_PAD, step);
#endif
}

} // namespace ThreadArenas
