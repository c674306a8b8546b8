#pragma once
#include <windows.h>

// Redirects one imported function of a module by rewriting its entry in the
// module's import address table, to observe or fail calls that Wine always
// lets succeed. Code linked statically into a test program imports through
// the program's own table (GetModuleHandleW(nullptr)); services.dll through
// its own HMODULE.
//
//     ImportPatch patch(GetModuleHandleW(nullptr), "winspool.drv", "WritePrinter", &FailingWrite);
//     ASSERT_TRUE(patch.Applied());
//     auto real = patch.Original<decltype(&WritePrinter)>();   // to call through

// Replaces the entry and returns the address it held, or null when the module
// does not import that function by name from that DLL (compared without case).
void* PatchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement);

// PatchImport for the life of the object; the destructor puts the old address back.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* dllName, const char* functionName, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Applied() const { return original_ != nullptr; }
    template <class Function>
    Function Original() const
    {
        return reinterpret_cast<Function>(original_);
    }

private:
    HMODULE module_;
    const char* dllName_;
    const char* functionName_;
    void* original_;
};
