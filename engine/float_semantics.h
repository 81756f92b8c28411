// The floating-point semantics every computing file relies on: no
// contraction of a * b + c into a fused multiply-add, whose single rounding
// would change results between compilers and processors. GCC and clang get
// -ffp-contract=off from every build; clang also honours the standard pragma.
// MSVC before Visual Studio 2022 contracts by default even under /fp:precise
// (and /arch:AVX2 lets it emit FMA), so its pragma is set here. Included
// before any function of the files that compute.
#pragma once

#include "engine/language_level.h"

#if defined(_MSC_VER) && !defined(__clang__)
#pragma fp_contract(off)
#elif defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
