/*
 * Turns a maintenance action or a row of values into escape sequences in the caller's buffer.
 * BuildPmlCommand picks the objects for a code and reaches AppendPmlSet directly for an action, or
 * through AppendPmlValues for several values. AppendPmlSet assembles the binary request in scratch
 * memory, where EncodeValue shortens the value, and only then writes header and request at the
 * cursor. The cursor links the commands: each one starts where the one before it ended.
 */
#include "pml/PmlCommand.h"

#include <windows.h>

#include "support/ByteHelpers.h"
#include "support/ExceptSetLastErr.h"
#include "support/MemBlock.h"

const uint8_t PML_OBJECTS[PML_OBJECT_COUNT][8] = {
    {7, 1, 4, 1, 5, 3, 1, 7}, {7, 1, 4, 1, 5, 3, 2, 5}, {7, 1, 4, 1, 5, 3, 2, 6}, {7, 1, 4, 1, 5, 3, 2, 7},
    {7, 1, 4, 1, 5, 3, 3, 5}, {7, 1, 4, 1, 5, 3, 3, 6}, {7, 1, 4, 1, 5, 3, 3, 7}, {7, 1, 4, 1, 5, 3, 4, 5},
    {7, 1, 4, 1, 5, 3, 4, 6}, {7, 1, 4, 1, 5, 3, 4, 7}, {6, 1, 4, 1, 5, 1, 1, 0},
};
static_assert(sizeof(PML_OBJECTS) == 88, "11 entries of 8 bytes");

// With PML_ALIGN_A, values[1] goes to object 1, values[2] to object 4, values[3] to object 7 and,
// only when count is at least 5, values[4] to object 0.
const int16_t PML_ORDER_A[PML_ORDER_LENGTH] = {1, 4, 7, 0};
const int16_t PML_ORDER_B[PML_ORDER_LENGTH] = {2, 5, 8, 0};
const int16_t PML_ORDER_C[PML_ORDER_LENGTH] = {0, 3, 6, 9};

namespace {

constexpr int MAINTENANCE_OBJECT = 10;
constexpr unsigned MAX_REQUEST = 64;
// "\x1b&b", two count digits, "WPML ": the header of every command here.
constexpr unsigned HEADER_BYTES = 10;

// Writes the value most significant byte first, without the high-order bytes
// that only repeat the sign, and at most `limit` bytes; returns how many. Zero
// is sent as no bytes at all.
unsigned EncodeValue(const uint8_t* value, unsigned size, bool isSigned, uint8_t* out, unsigned limit)
{
    if (size == 0)
        return 0;
    const bool negative = isSigned && (value[size - 1] & 0x80) != 0;
    const uint8_t pad = negative ? 0xFF : 0x00;
    // Signed 200 is C8 00 00 00 in memory. The loop strips it to C8, which would read as negative,
    // so count goes back to 2 and 00 C8 is sent. That extra byte lies inside value: when nothing
    // was stripped, the top byte already has the right sign and count stays at size.
    unsigned count = size;
    while (count > 1 && value[count - 1] == pad)
        --count;
    // Only zero itself has no bytes: a negative value whose lowest byte is 0
    // (-256 is FF 00) keeps them.
    if (!negative && count == 1 && value[0] == 0)
        return 0;
    // A signed value keeps one sign byte when its top byte reads the other way.
    if (isSigned && ((value[count - 1] & 0x80) != 0) != negative)
        ++count;
    // A short limit loses the low-order bytes, because the copy runs from the top byte down.
    const unsigned written = count < limit ? count : limit;
    for (unsigned i = 0; i < written; ++i)
        out[i] = value[count - 1 - i];
    return written;
}

bool IsUsable(uint8_t** cursor, const uint8_t* end)
{
    // The cursor's own address is probed before *cursor is read. A full buffer, with *cursor equal
    // to end, counts as unusable.
    return cursor && !IsBadReadPtr(cursor, sizeof(*cursor)) && !IsBadWritePtr(cursor, sizeof(*cursor)) && end &&
           *cursor < end && IsWritable(*cursor, static_cast<unsigned>(end - *cursor));
}

}  // namespace

int AppendPmlSet(const uint8_t* object, int type, const void* value, unsigned size, uint8_t** cursor,
                 const uint8_t* end)
{
    if (!object || !value || !IsUsable(cursor, end) || IsBadReadPtr(object, 1) || IsBadReadPtr(object + 1, object[0]) ||
        IsBadReadPtr(value, size))
        return 0;
    const unsigned idLength = object[0];
    CMemBlock scratch;
    CLastErrorOnFailure lastError;
    try {
        // Two lead bytes, the identifier with its length byte, the type byte and the value's
        // length byte make idLength + 5; size is the most EncodeValue can add.
        if (scratch.Alloc(idLength + 1 + size + 4, MB_ZEROINIT | MB_ALIGN4) != 0)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        auto* request = static_cast<uint8_t*>(scratch.Lock());
        if (!request)
            RaiseLastError(ERROR_NOT_ENOUGH_MEMORY);
        request[0] = 0x04;
        request[1] = 0x00;
        CopyBytes(object, request + 2, idLength + 1);
        request[3 + idLength] = static_cast<uint8_t>(type * 4);
        const unsigned fixed = 5 + idLength;
        const unsigned room = fixed < MAX_REQUEST ? MAX_REQUEST - fixed : 0;
        // The value is encoded before its length byte is stored, since only the encoding tells how
        // many bytes remain.
        const unsigned valueLength =
            EncodeValue(static_cast<const uint8_t*>(value), size, type == PML_VALUE_SIGNED, request + fixed, room);
        request[4 + idLength] = static_cast<uint8_t>(valueLength);
        const unsigned length = fixed + valueLength;

        uint8_t* at = *cursor;
        // The count in the header also covers the four characters "PML " after the W. For
        // PML_CLEAN the identifier has 6 bytes and the value 1, so the request is 12 bytes, the
        // header says 16, the command takes 22 bytes and 23 must be free.
        if (static_cast<unsigned>(end - at) < length + HEADER_BYTES + 1) {
            scratch.Unlock();
            return 0;
        }
        // The formatter's closing zero lands on the first request byte.
        at += wsprintfA(reinterpret_cast<char*>(at), "\x1b&b%dWPML ", static_cast<int>(length + 4));
        const unsigned left = static_cast<unsigned>(end - at);
        CopyBytes(request, at, length < left ? length : left);
        *cursor = at + (length < left ? length : left);
        scratch.Unlock();
        return 1;
    } catch (...) {
        lastError.Caught();
        scratch.Unlock();
        scratch.Free();
        return 0;
    }
}

int AppendPmlValues(int first, int count, const int16_t* order, const int32_t* values, uint8_t** cursor,
                    const uint8_t* end)
{
    if (!order || !values)
        return 0;
    CLastErrorOnFailure lastError;
    try {
        // A count of 0 or less appends nothing and still succeeds.
        for (int i = 0; i < PML_ORDER_LENGTH && i < count; ++i) {
            const int index = order[i];
            if (index < 0 || index >= PML_OBJECT_COUNT)
                return 0;
            if (!AppendPmlSet(PML_OBJECTS[index], PML_VALUE_SIGNED, &values[first + i], 4, cursor, end))
                return 0;
        }
        return 1;
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}

int BuildPmlCommand(int code, const int32_t* values, uint16_t count, uint8_t** cursor, const uint8_t* end)
{
    if ((!values && count != 0) || (values && IsBadReadPtr(values, count * sizeof(int32_t))) || !IsUsable(cursor, end))
        return 0;
    CLastErrorOnFailure lastError;
    try {
        switch (code) {
        case PML_CLEAN:
        case PML_PRIME: {
            // Sent as unsigned, 200 is the single byte C8; as a signed value it would need 00 C8.
            const uint32_t action = code == PML_CLEAN ? 100 : 200;
            return AppendPmlSet(PML_OBJECTS[MAINTENANCE_OBJECT], PML_VALUE_UNSIGNED, &action, sizeof(action), cursor,
                                end);
        }
        case PML_ALIGN_A:
            return AppendPmlValues(1, count - 1, PML_ORDER_A, values, cursor, end);
        case PML_ALIGN_B:
            return AppendPmlValues(1, count - 1, PML_ORDER_B, values, cursor, end);
        case PML_ALIGN_C:
        case PML_ALIGN_C2:
            return AppendPmlValues(0, count, PML_ORDER_C, values, cursor, end);
        default:
            return 0;
        }
    } catch (...) {
        lastError.Caught();
        return 0;
    }
}
