#pragma once

// Marks what the shared library exports: its public classes and functions. The library is built
// with hidden visibility, so nothing else of it is reachable from outside.
#define CORVANE_EXPORT __attribute__((visibility("default")))

// Keeps a member of an exported class inside the library.
#define CORVANE_INTERNAL __attribute__((visibility("hidden")))
