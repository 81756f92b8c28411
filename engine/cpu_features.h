// What the running processor supports, with its operating system saving the
// registers: the features that the instruction-set list names. Read once.
#pragma once

// Whether every feature in `names` (separated by spaces; "" for none) is
// supported. Known names: sse2 sse3 ssse3 sse4_1 sse4_2 avx fma avx2
// avx512f avx512cd avx512dq avx512bw avx512vl; an unknown name is never
// supported. Features of another architecture are never supported.
bool cpuHasFeatures(const char* names);

// Whether `name` is one of the known names.
bool cpuFeatureKnown(const char* name);
