// Benchmarks measure the program as users run it. In a release tree
// (NDEBUG) the benchmarks and the test support they link must be optimised
// as the program is: the linker keeps one copy of each inline function they
// share with the program's libraries, and an unoptimised copy would be the
// one the program's own code calls. The sanitizer tree, where they only run
// once as a proof, builds them for a quick build instead.
#pragma once

#if defined(NDEBUG) && !defined(__OPTIMIZE__)
#error "a release tree builds its benchmarks and their test support as the program is built"
#endif
