# cmake -DWINE=<Wine loader> -DBIN=<folder of serviceshost.exe> -P TraceUnderWine.cmake
# The module's trace as an engineer reads it under Wine: the test prefix has
# the trace switched on, and Wine 8 shows OutputDebugStringW's lines on
# standard error with WINEDEBUG=warn+seh (as warn:seh:OutputDebugStringA "...",
# quotes escaped). A resource DLL that cannot be loaded is named with the error.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=warn+seh
                        ${WINE} ${BIN}/serviceshost.exe --printer "Virtual Inkjet" --resources nosuch.dll
                WORKING_DIRECTORY ${BIN} TIMEOUT 60 RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
set(line [[services.dll: cannot load the resource DLL \"nosuch.dll\": error 126\n]])
string(FIND "${err}" "${line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected the trace line ${line} on standard error (status ${status}); got:\n${err}")
endif()
