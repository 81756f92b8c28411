// ln 2, the one definition of it: rounded to double, and split into parts
// for the logarithms that add k ln 2 to a reduced logarithm.
#pragma once

namespace ln2 {

// ln 2 rounded to double, as log(2.0) gives it.
constexpr double kDouble = 0x1.62e42fefa39efp-1;

// ln 2 = kTripleHi + kTripleMid + kTripleLo within 2^-155; kTripleHi has 44
// significant bits, so k * kTripleHi is exact for |k| < 2^9.
constexpr double kTripleHi = 0x1.62e42fefa3a00p-1;
constexpr double kTripleMid = -0x1.0ca86c3898d00p-49;
constexpr double kTripleLo = 0x1.f97b57a079a19p-103;

// ln 2 rounded to single precision, within 2^-28 of it.
constexpr float kFloat = static_cast<float>(kDouble);

// ln 2 = kFloatHi + kFloatLo to about 2^-29 (single precision): kFloatHi has
// 11 significant bits, so e * kFloatHi is exact for every exponent e of a float.
constexpr float kFloatHi = 0.693359375f;
constexpr float kFloatLo = -2.12194440e-4f;

}  // namespace ln2
