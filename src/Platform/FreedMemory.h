#pragma once

// The allocator keeps memory freed by large transient work (a worker's arena
// most of all) mapped for later use; this hands the free pages back.
namespace FreedMemory {

// Walks every arena: a few milliseconds on a large heap, so call it on a worker.
void giveBack();

} // namespace FreedMemory
