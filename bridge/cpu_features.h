// Which of the wider x86 instruction sets the running processor and its
// operating system support, for choosing kernel variants at run time.
#pragma once

// AVX2 (with the operating system saving the AVX registers).
bool cpuHasAvx2();

// AVX-512 F, CD, DQ, BW and VL (with the operating system saving the
// AVX-512 registers).
bool cpuHasAvx512();
