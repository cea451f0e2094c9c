#pragma once

// Keeps the small blocks the process frees for its own next allocations, and hands large ones (the
// arrays of long lists) back to the system at once. A list is read anew on a worker while the one it
// replaces is still shown, and the workers' heaps are each their own: freed arrays kept in one heap
// could not take the next list read in another, and the process grew by a list's size on every
// reload. A fresh array costs a fault per page, paid mostly on the workers that read the lists.
// Call once at the start of main(), before anything large is allocated.
void keepFreedMemoryForReuse();
