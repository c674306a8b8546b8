# cmake -DWINE=<Wine loader> -DBIN=<folder of startdesktop.exe> -DWORK=<scratch folder> -P DesktopHolder.cmake
# startdesktop.exe returns only once the desktop is held: it names the holder,
# a process that is still running after startdesktop.exe has ended (ended here
# by taskkill, which finds it). Any argument is refused with status 2.
cmake_minimum_required(VERSION 3.20)
set(failures "")
# A scratch folder of this run's own: test configurations that share a build
# folder run this at the same time. Wine 8 hands a child process its parent's
# Unix standard error whatever its standard handles are, so the holder keeps
# it open: the answers go to files, as pipes would stay open until it ends.
string(RANDOM LENGTH 12 run)
set(WORK ${WORK}/${run})
file(MAKE_DIRECTORY ${WORK})

# Runs startdesktop.exe with ARGN; sets out, err and got in the caller.
function(run_startdesktop)
  execute_process(COMMAND ${WINE} ${BIN}/startdesktop.exe ${ARGN} TIMEOUT 100 RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK}/out ERROR_FILE ${WORK}/err)
  file(READ ${WORK}/out stdout)
  file(READ ${WORK}/err stderr)
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
  set(got "${status}" PARENT_SCOPE)
endfunction()

run_startdesktop()
if(NOT got STREQUAL "0" OR NOT out MATCHES "^startdesktop: the desktop is held by process ([0-9]+)\n$")
  list(APPEND failures "\nstarted: expected status 0 and \"the desktop is held by process N\"; got status ${got}, out \"${out}\", err \"${err}\"")
else()
  set(holder ${CMAKE_MATCH_1})
  execute_process(COMMAND ${WINE} taskkill /f /pid ${holder} TIMEOUT 60 RESULT_VARIABLE killed
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT killed STREQUAL "0")
    list(APPEND failures "\nheld: expected the holder, process ${holder}, to be running; taskkill answered status ${killed}, out \"${out}\", err \"${err}\"")
  endif()
endif()

foreach(arguments "--bogus" "--hold" "--hold;12x" "--hold;7;8" "--hold;4000000")
  run_startdesktop(${arguments})
  if(NOT got STREQUAL "2" OR NOT out STREQUAL "" OR NOT err STREQUAL "startdesktop: takes no arguments (--hold EVENT is how it starts its holder)\n")
    list(APPEND failures "\n${arguments}: expected status 2 and the refusal on stderr alone; got status ${got}, out \"${out}\", err \"${err}\"")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "startdesktop.exe answered otherwise:${failures}")
endif()
