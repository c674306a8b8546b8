# cmake -DOBJDUMP=... -DMODULE=services.dll -P CheckExports.cmake
# The export table must hold exactly ServicesDeInit, ServicesInit and
# ServicesProxy (no decorated names, nothing else); the import table only
# DLLs of the system, none of the compiler's run-time DLLs.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed (${status})")
endif()

string(REGEX MATCH "Ordinal/Name Pointer[^\n]*\n([^\n]+\n)+" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" names "${table}")
list(TRANSFORM names REPLACE "^.*[0-9][]] " "")
list(SORT names)
set(expected ServicesDeInit ServicesInit ServicesProxy)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports of ${MODULE}: expected ${expected}, found ${names}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOUPPER)
set(system KERNEL32.DLL USER32.DLL GDI32.DLL WINSPOOL.DRV COMCTL32.DLL MSVCRT.DLL ADVAPI32.DLL)
foreach(import ${imports})
  if(NOT import IN_LIST system)
    message(FATAL_ERROR "${MODULE} imports ${import}, which is not a system DLL (imports: ${imports})")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "no import table found in ${MODULE}")
endif()
message(STATUS "exports: ${names}; imports: ${imports}")
