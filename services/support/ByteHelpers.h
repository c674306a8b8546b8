#pragma once
#include <windows.h>

// Byte helpers used throughout the module. The copy helpers take the source
// first.
void ZeroBytes(void* address, unsigned count);
void FillBytes(void* address, unsigned count, int value);
void CopyBytes(const void* source, void* destination, unsigned count);
void* MoveBytes(const void* source, void* destination, unsigned count);
BOOL IsWritable(const void* address, unsigned count);
