# cmake -DWINE=<Wine loader> -DPROGRAMS=<exe;...> -DROOT=<source folder> -DWORK=<scratch folder> -P ProgramAnswers.cmake
# Every program of the build and every generator and port command of tools/ answers --help
# with its usage on standard output and status 0, and does nothing else: no
# file appears in the folder it runs in (a generator once took "--help" for
# its output folder).
cmake_minimum_required(VERSION 3.20)
set(failures "")
string(RANDOM LENGTH 12 run)
set(cwd ${WORK}/${run})
file(MAKE_DIRECTORY ${cwd})

function(expect_usage name)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${cwd} TIMEOUT 60
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "Usage: " at)
  if(NOT got STREQUAL "0" OR NOT at EQUAL 0 OR NOT err STREQUAL "")
    set(failures "${failures}\n${name} --help: expected status 0 and \"Usage: ...\" on stdout alone; got status ${got}, out \"${out}\", err \"${err}\""
        PARENT_SCOPE)
  endif()
endfunction()

foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  expect_usage(${name} ${WINE} ${program} --help)
endforeach()
foreach(tool glyphgen/make_glyphs.py imagegen/make_images.py printerlang/make_streams.py)
  expect_usage(${tool} python3 -B ${ROOT}/tools/${tool} --help)
endforeach()
# The port command reads a job from standard input: --help must not wait for one.
expect_usage(vprinter-sink ${ROOT}/tools/vprinter/vprinter-sink --help)

file(GLOB left RELATIVE ${cwd} ${cwd}/* ${cwd}/.*)
if(left)
  list(APPEND failures "\nfiles appeared in the working folder: ${left}")
endif()
file(REMOVE_RECURSE ${cwd})
if(failures)
  message(FATAL_ERROR "the programs answered otherwise:${failures}")
endif()
