// The module's load configuration (the symbols it names are declared in
// support/ImageGuards.h): the loader finds it through the data
// directory the linker points at _load_config_used. It names the stack
// protector's cookie, which the loader replaces with a random value when it
// still holds the default, and the Control Flow Guard fields: the pointers
// the checked calls go through and the linker's table of valid call targets
// (__guard_fids_table, __guard_fids_count, __guard_flags and the tables of
// address-taken imports and long jump targets, which the linker defines with
// -guard:cf). The run-time library brings none, so the module brings its own.
// Written out field by field, in the order of the system's structure
// (IMAGE_LOAD_CONFIG_DIRECTORY32 and 64), up to the last guard table it
// fills; the size field counts the bytes written. The build's check of the
// module reads every field back.
#if defined(_WIN64)
#define SERVICES_PTR ".quad "
#else
#define SERVICES_PTR ".long "
#endif
#if defined(__i386__)
#define SERVICES_SYMBOL(name) "_" #name
#else
#define SERVICES_SYMBOL(name) #name
#endif

asm(".section .rdata,\"dr\"\n"
    ".globl " SERVICES_SYMBOL(_load_config_used) "\n"
    ".p2align 3\n"
    SERVICES_SYMBOL(_load_config_used) ":\n"
    ".long 1f - " SERVICES_SYMBOL(_load_config_used) "\n"  // Size
    ".long 0\n"                                             // TimeDateStamp
    ".short 0, 0\n"                                         // MajorVersion, MinorVersion
    ".long 0, 0, 0\n"  // GlobalFlagsClear, GlobalFlagsSet, CriticalSectionDefaultTimeout
    // DeCommitFreeBlockThreshold, DeCommitTotalFreeThreshold, LockPrefixTable,
    // MaximumAllocationSize, VirtualMemoryThreshold
    SERVICES_PTR "0, 0, 0, 0, 0\n"
    // ProcessAffinityMask and ProcessHeapFlags (64-bit), ProcessHeapFlags and
    // ProcessAffinityMask (32-bit): zero either way.
    SERVICES_PTR "0\n"
    ".long 0\n"
    ".short 0, 0\n"  // CSDVersion, DependentLoadFlags
    SERVICES_PTR "0\n"  // EditList
    SERVICES_PTR SERVICES_SYMBOL(__stack_chk_guard) "\n"  // SecurityCookie
    // SEHandlerTable, SEHandlerCount: the x86 module is linked without safe
    // handler table, its header says NO_SEH (no code of it registers one).
    SERVICES_PTR "0, 0\n"
    SERVICES_PTR SERVICES_SYMBOL(__guard_check_icall_fptr) "\n"     // GuardCFCheckFunctionPointer
    SERVICES_PTR SERVICES_SYMBOL(__guard_dispatch_icall_fptr) "\n"  // GuardCFDispatchFunctionPointer
    SERVICES_PTR SERVICES_SYMBOL(__guard_fids_table) "\n"           // GuardCFFunctionTable
    SERVICES_PTR SERVICES_SYMBOL(__guard_fids_count) "\n"           // GuardCFFunctionCount
    ".long " SERVICES_SYMBOL(__guard_flags) "\n"                    // GuardFlags
    ".short 0, 0\n"  // CodeIntegrity: Flags, Catalog
    ".long 0, 0\n"   // CodeIntegrity: CatalogOffset, Reserved
    SERVICES_PTR SERVICES_SYMBOL(__guard_iat_table) "\n"      // GuardAddressTakenIatEntryTable
    SERVICES_PTR SERVICES_SYMBOL(__guard_iat_count) "\n"      // GuardAddressTakenIatEntryCount
    SERVICES_PTR SERVICES_SYMBOL(__guard_longjmp_table) "\n"  // GuardLongJumpTargetTable
    SERVICES_PTR SERVICES_SYMBOL(__guard_longjmp_count) "\n"  // GuardLongJumpTargetCount
    "1:\n"
    ".text\n");
