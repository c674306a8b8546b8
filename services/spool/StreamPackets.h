#pragma once
#include <windows.h>

// Whether bytes form a whole printer stream: one packet or more ('$', type 0
// or 1, 16-bit big-endian payload length, payload) with the last payload
// ending exactly at the end. A stream that stops inside a packet would leave
// the printer waiting for the rest and reading the next job as its payload.
// Only the framing is read, never a payload.
bool IsWholePacketStream(const void* bytes, DWORD size);
