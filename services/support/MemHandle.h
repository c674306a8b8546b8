#pragma once
#include <windows.h>

#include <cstdint>

// Handles to movable blocks on the run-time library's heap. A handle owns one
// heap block, counts the locks on it and keeps its data aligned; the data is
// reached only by locking the handle.

enum : int {
    MH_E_INVALID = -2900,
    MH_E_NOT_LOCKED = -2901,
    MH_E_LOCKED = -2902,
    MH_E_ALLOCATED = -2903,
    MH_E_NOT_ALLOCATED = -2904,
    MH_E_BAD_ALIGN = -2905,
    MH_E_ALIGN_CHANGE = -2906,
    MH_E_NO_MEMORY = -2907,
    MH_E_LOCK_FAILED = -2909,
    MH_E_CORRUPT = -2910,
};

constexpr uint16_t MH_MAGIC = 0xABCD;
constexpr uint16_t MH_LOCK_MASK = 0x3FFF;
constexpr uint16_t MH_HOLDING = 0x4000;
constexpr uint16_t MH_EMPTY = 0x8000;

class CMemHandle {
public:
    virtual int DoAlloc(unsigned size) = 0;
    virtual int DoReAlloc(unsigned newSize) = 0;
    virtual void* DoLock() = 0;
    virtual void DoUnlock() = 0;
    virtual int DoFree() = 0;
    virtual int DoCheck() = 0;
    virtual int DoGetSize(unsigned* size) = 0;
    // Slot 7: destroys the handle; bit 0 of flags also frees its storage.
    virtual void* DeletingDestructor(unsigned flags) = 0;

    uint16_t state = 0;
    uint16_t magic = MH_MAGIC;
    void* owner = nullptr;
    int32_t alignClass = 0;

protected:
    explicit CMemHandle(void* owner) : owner(owner) {}
    ~CMemHandle();
};

class CHeapMemHandle final : public CMemHandle {
public:
    explicit CHeapMemHandle(void* owner) : CMemHandle(owner) {}

    int DoAlloc(unsigned size) override;
    int DoReAlloc(unsigned newSize) override;
    void* DoLock() override;
    void DoUnlock() override;
    int DoFree() override;
    int DoCheck() override;
    int DoGetSize(unsigned* size) override;
    void* DeletingDestructor(unsigned flags) override;

    void* base = nullptr;

private:
    ~CHeapMemHandle();
};

// Bytes added to each heap block for an alignment class (0 to 5).
unsigned MemHandleOverhead(int alignClass);

CMemHandle* MemHandleCreate(void* owner);
int MemHandleNew(unsigned size, int alignClass, CMemHandle** out, void* owner);
int MemHandleDelete(CMemHandle* handle);
int MemHandleAlloc(CMemHandle* handle, unsigned size, int alignClass);
int MemHandleReAlloc(CMemHandle* handle, unsigned newSize, int alignClass);
int MemHandleFree(CMemHandle* handle);
int MemHandleLock(CMemHandle* handle, void** data);
int MemHandleUnlock(CMemHandle* handle);
int MemHandleIsLocked(CMemHandle* handle);
int MemHandleCheck(CMemHandle* handle);
