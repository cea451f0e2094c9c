#pragma once

// Keeps memory that the process frees for its own next allocations instead of handing large blocks
// back to the system at once. A book's long lists are read anew after every change; each new list
// then reuses the pages of the one it replaces, where fresh pages would cost the system a fault
// apiece (expensive on virtual machines). The process's size settles at about two copies of its
// largest list. Call once at the start of main(), before anything large is allocated.
void keepFreedMemoryForReuse();
