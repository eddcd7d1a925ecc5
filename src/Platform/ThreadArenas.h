#pragma once

// The allocator gives each new thread its own arena and grows it one page
// at a time, a system call per page: the QML loader thread alone made
// about 950 of them while it loaded the first screen.
namespace ThreadArenas {

// Commits arenas in large steps from now on. Call before the threads start:
// an arena takes its first size when its thread first allocates. Address
// space only; a page costs memory once it is touched.
void growInLargeSteps();

} // namespace ThreadArenas
