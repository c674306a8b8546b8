#pragma once
#include <cstddef>
#include <cstdint>

// The chosen alignment values. A choice is (k - 6) * 12 for the k-th pattern
// of a set. The rendered value job reads entry 0 of each array in this order
// (C, A, B); the PML page uses entry 1 of sets A and B.
struct AlignmentValues {
    int32_t setC[4];
    int32_t setA[4];
    int32_t setB[4];
};
static_assert(sizeof(AlignmentValues) == 48, "three arrays of four values");
static_assert(offsetof(AlignmentValues, setA) == 16, "set A follows set C");

// Markers for "nothing chosen" (32-bit values, not negative numbers).
constexpr int32_t ALIGN_NONE_A = 0xFFFFFE;
constexpr int32_t ALIGN_NONE_B = 0xFFFFFF;
constexpr int32_t ALIGN_NONE_C = 0xFFFFFA;

// The record before anything is chosen: every entry holds its set's marker.
constexpr AlignmentValues NothingChosen()
{
    return {{ALIGN_NONE_C, ALIGN_NONE_C, ALIGN_NONE_C, ALIGN_NONE_C},
            {ALIGN_NONE_A, ALIGN_NONE_A, ALIGN_NONE_A, ALIGN_NONE_A},
            {ALIGN_NONE_B, ALIGN_NONE_B, ALIGN_NONE_B, ALIGN_NONE_B}};
}

// Whether entry `entry` of sets A and B, and of set C when `withSetC`, holds a
// value, not its marker: only such values may be sent or stored.
constexpr bool HoldsChoices(const AlignmentValues& values, int entry, bool withSetC)
{
    return values.setA[entry] != ALIGN_NONE_A && values.setB[entry] != ALIGN_NONE_B &&
           (!withSetC || values.setC[entry] != ALIGN_NONE_C);
}

// The value of a radio button of dialog 265: (id - id of the sixth pattern) * 12.
constexpr int32_t AlignmentChoice(int id, int firstId)
{
    return (id - (firstId + 5)) * 12;
}
