# cmake -DWINE=<Wine loader> -DBIN=<folder of serviceshost.exe> -DROOT=<source folder> -DWORK=<scratch folder>
#       -P TraceUnderWine.cmake
# The module's trace as an engineer reads it under Wine: the test prefix has
# the trace switched on, and Wine 8 shows OutputDebugStringW's lines on
# standard error with WINEDEBUG=warn+seh (as warn:seh:OutputDebugStringA "...",
# quotes escaped). A resource DLL that cannot be loaded is named with the error.
# Wine writes each line twice (in OutputDebugStringA and where it dispatches
# the exception that carries the string to a debugger); the demo's reader of
# standard error keeps it once, as the module wrote it.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=warn+seh
                        ${WINE} ${BIN}/serviceshost.exe --printer "Virtual Inkjet" --resources nosuch.dll
                WORKING_DIRECTORY ${BIN} TIMEOUT 60 RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
set(line [[services.dll: cannot load the resource DLL \"nosuch.dll\": error 126 (module not found)\n]])
string(FIND "${err}" "${line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected the trace line ${line} on standard error (status ${status}); got:\n${err}")
endif()

string(RANDOM LENGTH 12 run)
set(out ${WORK}/${run})
file(MAKE_DIRECTORY ${out})
file(WRITE ${out}/stderr.txt "${err}")
execute_process(COMMAND python3 -B ${ROOT}/tools/demo/demoreport.py trace ${out}
                INPUT_FILE ${out}/stderr.txt RESULT_VARIABLE read OUTPUT_QUIET ERROR_QUIET)
file(READ ${out}/trace.txt kept)
file(REMOVE_RECURSE ${out})
set(once "services.dll: cannot load the resource DLL \"nosuch.dll\": error 126 (module not found)\n")
if(NOT read EQUAL 0 OR NOT kept STREQUAL once)
  message(FATAL_ERROR "expected the demo's trace to hold the line once:\n${once}(status ${read}); it holds:\n${kept}")
endif()
