#include "support/ErrorName.h"

namespace {

struct NamedError {
    DWORD code;
    const wchar_t* name;
};

// Written here rather than asked of FormatMessageW: the system's texts differ
// between versions and languages (and some carry inserts, "%1"), while a
// trace line is read and searched the same everywhere.
const NamedError NAMES[] = {
    {ERROR_SUCCESS, L"no error code given"},
    {ERROR_INVALID_FUNCTION, L"invalid function"},
    {ERROR_FILE_NOT_FOUND, L"file not found"},
    {ERROR_PATH_NOT_FOUND, L"path not found"},
    {ERROR_ACCESS_DENIED, L"access denied"},
    {ERROR_INVALID_HANDLE, L"invalid handle"},
    {ERROR_NOT_ENOUGH_MEMORY, L"not enough memory"},
    {ERROR_INVALID_DATA, L"invalid data"},
    {ERROR_OUTOFMEMORY, L"out of memory"},
    {ERROR_NOT_READY, L"device not ready"},
    {ERROR_WRITE_FAULT, L"write fault"},
    {ERROR_GEN_FAILURE, L"device not working"},
    {ERROR_SHARING_VIOLATION, L"sharing violation"},
    {ERROR_HANDLE_EOF, L"end of file"},
    {ERROR_NOT_SUPPORTED, L"not supported"},
    {ERROR_PRINT_CANCELLED, L"print cancelled"},
    {ERROR_FILE_EXISTS, L"file exists"},
    {ERROR_INVALID_PARAMETER, L"invalid parameter"},
    {ERROR_DISK_FULL, L"disk full"},
    {ERROR_CALL_NOT_IMPLEMENTED, L"call not implemented"},
    {ERROR_SEM_TIMEOUT, L"timed out"},
    {ERROR_INSUFFICIENT_BUFFER, L"buffer too small"},
    {ERROR_INVALID_NAME, L"invalid name"},
    {ERROR_MOD_NOT_FOUND, L"module not found"},
    {ERROR_PROC_NOT_FOUND, L"procedure not found"},
    {ERROR_BUSY, L"busy"},
    {ERROR_ALREADY_EXISTS, L"already exists"},
    {ERROR_BAD_EXE_FORMAT, L"not a program for this Windows"},
    {ERROR_FILENAME_EXCED_RANGE, L"file name too long"},
    {ERROR_MORE_DATA, L"more data"},
    {WAIT_TIMEOUT, L"wait timed out"},
    {ERROR_NO_MORE_ITEMS, L"no more items"},
    {ERROR_ABANDONED_WAIT_0, L"wait abandoned"},
    {ERROR_NOACCESS, L"invalid access to memory"},
    {ERROR_INVALID_FLAGS, L"invalid flags"},
    {ERROR_DLL_INIT_FAILED, L"DLL initialisation failed"},
    {ERROR_NOT_FOUND, L"not found"},
    {ERROR_CANCELLED, L"cancelled"},
    {ERROR_INVALID_WINDOW_HANDLE, L"invalid window handle"},
    {ERROR_CANNOT_FIND_WND_CLASS, L"window class not found"},
    {ERROR_CLASS_DOES_NOT_EXIST, L"window class does not exist"},
    {ERROR_NO_SYSTEM_RESOURCES, L"insufficient system resources"},
    {ERROR_TIMEOUT, L"timeout"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, L"unknown printer driver"},
    {ERROR_INVALID_PRINTER_NAME, L"invalid printer name"},
    {ERROR_PRINTER_ALREADY_EXISTS, L"printer already exists"},
    {ERROR_INVALID_PRINTER_COMMAND, L"invalid printer command"},
    {ERROR_INVALID_DATATYPE, L"invalid data type"},
    {ERROR_INVALID_ENVIRONMENT, L"invalid environment"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, L"resource data not found"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, L"resource type not found"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, L"resource name not found"},
    {ERROR_RESOURCE_LANG_NOT_FOUND, L"resource language not found"},
    {ERROR_NOT_ENOUGH_QUOTA, L"not enough quota"},
    {ERROR_PRINTER_DELETED, L"printer deleted"},
    {ERROR_INVALID_PRINTER_STATE, L"invalid printer state"},
};

}  // namespace

const wchar_t* ErrorName(DWORD code)
{
    for (const NamedError& known : NAMES) {
        if (known.code == code)
            return known.name;
    }
    return nullptr;
}
