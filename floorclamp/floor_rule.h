// The floor rule of liftfloor: the clamp exponent derived from the reference
// exponent, the power-of-two floor value, and the clamp (in place on a float
// image, or from the host's doubles straight into a double output).
#pragma once

#include "engine/float_semantics.h"

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

// max(e0 - 2, min(e0, -24)).
int clampExponent(int e0);

// 2^e worked out in double precision by binary powering, rounded once to
// single precision (2^-150 rounds to +0.0).
float floorValue(int e);

// Raises every element below floor (ordered comparison) to floor.
void raiseToFloor(cv::Mat_<float>& image, float floor);

// out[k] = double(max(floor, float(in[k]))) for k < count, with raiseToFloor's
// comparison: what converting to single precision, raising to floor and
// widening back give, in one pass. A floor of -inf raises nothing. in and
// out do not overlap.
void raiseSinglesToFloor(const double* in, size_t count, float floor, double* out);

// liftfloor's whole work in one read of in: out[k] = double(max(F, float(in[k])))
// with F the floor of the smallest positive single-precision value of in
// (-inf when there is none), bit for bit what smallestPositiveSingle,
// binaryExponentOf, floorValue(clampExponent(e0)) and raiseSinglesToFloor
// give. in is read chunk by chunk; each chunk is written as it is read, with
// the floor of the smallest positive value seen so far (that chunk's
// included), and for each of its sub-blocks one bit records whether an
// element was raised. When the floor falls, the chunks written before with
// another floor are put right afterwards: only their marked sub-blocks,
// from in. The record takes one 64-bit word per chunk (1/2048 of in's
// size). in and out do not overlap.
void liftSinglesToFloor(const double* in, size_t count, double* out);

// The chunk and the sub-block of liftSinglesToFloor, in elements (a chunk
// holds 64 sub-blocks, one bit each), for the tests that place values at
// their edges.
constexpr size_t kLiftSubBlock = 32;
constexpr size_t kLiftChunk = 64 * kLiftSubBlock;
// The output's pages are written once, one element a page, a group of this
// many elements (8 MiB) at a time ahead of the chunks that fill them, so
// that a new output's page faults come together.
constexpr size_t kLiftTouchGroup = 512 * kLiftChunk;
