#pragma once
#include <cstdint>

// Printer-management (PML) set commands: each asks the printer to set one
// object to one typed value, wrapped in the escape "\x1b&b<count>WPML ".
// Commands are appended at a cursor inside a caller's buffer [.., end); every
// builder returns 1, or 0 having written nothing and left the cursor alone
// (AppendPmlValues keeps the commands it appended before a failing one).

enum : int {
    PML_VALUE_UNSIGNED = 1,
    PML_VALUE_SIGNED = 2,
};

enum : int {
    PML_CLEAN = 101,
    PML_PRIME = 102,
    PML_ALIGN_A = 103,
    PML_ALIGN_B = 104,
    PML_ALIGN_C = 105,
    PML_ALIGN_C2 = 112,
};

constexpr int PML_OBJECT_COUNT = 11;
constexpr int PML_ORDER_LENGTH = 4;

// Object identifiers: a length byte, then the identifier bytes, zero padded.
extern const uint8_t PML_OBJECTS[PML_OBJECT_COUNT][8];
// The object (an index into PML_OBJECTS) of the n-th value of a command.
extern const int16_t PML_ORDER_A[PML_ORDER_LENGTH];
extern const int16_t PML_ORDER_B[PML_ORDER_LENGTH];
extern const int16_t PML_ORDER_C[PML_ORDER_LENGTH];

// One command setting `object` (an entry as in PML_OBJECTS) to the `size`-byte
// value at `value` (least significant byte first). Fails with last error 8
// when its scratch memory cannot be had.
int AppendPmlSet(const uint8_t* object, int type, const void* value, unsigned size, uint8_t** cursor,
                 const uint8_t* end);

// One signed command per value: values[first + i] to the object order[i], for
// i below count and below 4.
int AppendPmlValues(int first, int count, const int16_t* order, const int32_t* values, uint8_t** cursor,
                    const uint8_t* end);

// The commands of one code: PML_CLEAN and PML_PRIME ignore the values;
// PML_ALIGN_A and PML_ALIGN_B send values[1..count-1], PML_ALIGN_C and
// PML_ALIGN_C2 values[0..count-1]. Any other code fails.
int BuildPmlCommand(int code, const int32_t* values, uint16_t count, uint8_t** cursor, const uint8_t* end);
