# cmake -DWINE=<Wine loader> -DBIN=<folder of serviceshost.exe> -P HostProgramAnswers.cmake
# serviceshost as a user meets it: each mistake is answered with what is wrong
# and the file at fault, and with the exit status its usage promises. Without
# a display (a Wine desktop on the null graphics driver, whatever DISPLAY is)
# it says so instead of waiting for ever behind a sheet nobody can see.
cmake_minimum_required(VERSION 3.20)
set(failures "")

# Runs COMMAND... in BIN; the answer must hold TEXT on standard error and, when
# STATUS is not "any", end with that status.
function(expect_answer name status text)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${BIN} TIMEOUT 60
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1 OR (NOT status STREQUAL "any" AND NOT got STREQUAL status))
    set(failures "${failures}\n${name}: expected status ${status} and \"${text}\"; got status ${got}, \"${err}\""
        PARENT_SCOPE)
  endif()
endfunction()

set(host ${WINE} ${BIN}/serviceshost.exe)
set(printer --printer "Virtual Inkjet")
expect_answer(UnknownOptionAlone 1 "serviceshost: unknown option --bogus\n" ${host} --bogus)
expect_answer(UnknownOptionWithAValue 1 "serviceshost: unknown option --colour\n" ${host} --colour red)
expect_answer(UnknownShortOption 1 "serviceshost: unknown option -p\n" ${host} -p)
expect_answer(MissingValue 1 "serviceshost: --printer needs a value\n" ${host} --printer)
expect_answer(NoSuchPrinter 1 "serviceshost: cannot open the printer \"No Such Printer\": " ${host} --printer
              "No Such Printer")
expect_answer(MissingModule 2 "serviceshost: cannot load the Services module nosuch.dll: file not found\n"
              ${host} ${printer} --module nosuch.dll)
expect_answer(NotAServicesModule 2 "serviceshost: svcres.dll is not a Services module: it lacks ServicesInit"
              ${host} ${printer} --module svcres.dll)
expect_answer(MissingResourceDll 3 "serviceshost: cannot load the resource DLL nosuch.dll: file not found\n"
              ${host} ${printer} --resources nosuch.dll)
expect_answer(NotAResourceDll 3 "serviceshost: services.dll has no dialog 206 (the Services page)\n"
              ${host} ${printer} --resources services.dll)
# The desktop's own process ends with status 0 whatever the host returns.
expect_answer(NoDisplay any "serviceshost: the sheet needs a display, and there is none: Wine uses its null"
              ${WINE} explorer /desktop=ServicesHostNoDisplay,640x480,null serviceshost.exe ${printer})

if(failures)
  message(FATAL_ERROR "serviceshost answered otherwise:${failures}")
endif()
