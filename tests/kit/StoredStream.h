#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// The bytes of canned stream `id` as the resource DLL beside the test program
// stores them; empty when the DLL or the stream is missing.
std::vector<uint8_t> StoredStream(const wchar_t* dll, int id);
