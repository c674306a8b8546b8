# cmake -DROOT=<source folder> -DWORK=<scratch folder> -P ScriptAnswers.cmake
# The scripts as a new user meets them: --help prints the usage and succeeds,
# an unknown option or a missing value is refused with what is wrong. None of
# these answers may build, set up or start anything: they run with a build
# folder that does not exist, which must still not exist afterwards, and in a
# scratch folder where no file may appear.
cmake_minimum_required(VERSION 3.20)
set(failures "")
# A scratch folder of this run's own: test configurations that share a build
# folder run this at the same time.
string(RANDOM LENGTH 12 run)
set(WORK ${WORK}/${run})
set(builds ${WORK}/no-build)
file(MAKE_DIRECTORY ${WORK}/cwd)

# Runs COMMAND... in the scratch folder; STATUS must be its exit status, TEXT
# must appear on STREAM (stdout or stderr), and the other stream stays empty.
function(expect_answer name status stream text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SERVICES_BUILD_DIR=${builds} --unset=SERVICES_ARCH
                          --unset=SERVICES_TEST_CONFIG ${ARGN}
                  WORKING_DIRECTORY ${WORK}/cwd TIMEOUT 30
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(stream STREQUAL "stdout")
    set(answer "${out}")
    set(other "${err}")
  else()
    set(answer "${err}")
    set(other "${out}")
  endif()
  string(FIND "${answer}" "${text}" at)
  if(at EQUAL -1 OR NOT other STREQUAL "" OR NOT got STREQUAL status)
    set(failures "${failures}\n${name}: expected status ${status} and \"${text}\" on ${stream} alone; got status ${got}, out \"${out}\", err \"${err}\""
        PARENT_SCOPE)
  endif()
endfunction()

set(scripts bench build demo gallery prepare-prefix screenshot-page setup setup-arm64 test wine-test-run windows-path
            x86-emulation)
foreach(script ${scripts})
  set(path ${ROOT}/scripts/${script})
  expect_answer(${script}-help 0 stdout "Usage: scripts/${script}" ${path} --help)
  expect_answer(${script}-h 0 stdout "Usage: scripts/${script}" ${path} -h)
endforeach()
foreach(script bench build demo gallery prepare-prefix screenshot-page setup setup-arm64 test windows-path x86-emulation)
  expect_answer(${script}-unknown 1 stderr "${script}: unknown option --bogus\n" ${ROOT}/scripts/${script} --bogus)
endforeach()
expect_answer(wine-test-run-unknown 1 stderr "wine-test-run: the first argument names the test program, not --bogus"
              ${ROOT}/scripts/wine-test-run --bogus)
# Without the build's prefix, Wine would make one quietly (~/.wine, or the folder named).
expect_answer(wine-test-run-no-environment 1 stderr "wine-test-run: no build's Wine environment"
              ${CMAKE_COMMAND} -E env --unset=WINEPREFIX --unset=SERVICES_WINE ${ROOT}/scripts/wine-test-run x.exe)
expect_answer(wine-test-run-unprepared-prefix 1 stderr
              "wine-test-run: ${builds}/wineprefix is not a prefix that scripts/prepare-prefix made"
              ${CMAKE_COMMAND} -E env WINEPREFIX=${builds}/wineprefix SERVICES_WINE=wine
              ${ROOT}/scripts/wine-test-run x.exe)
# A host path as the programs of a prefix reach it: through Z:, or in the arm64
# Wine through the drive of its outermost folder.
file(MAKE_DIRECTORY ${WORK}/arm64-prefix/dosdevices)
file(CREATE_LINK /outer ${WORK}/arm64-prefix/dosdevices/x: SYMBOLIC)
expect_answer(windows-path-z 0 stdout "Z:\\outer\\jobs\\a b\n"
              ${CMAKE_COMMAND} -E env --unset=SERVICES_WINE_ARCH ${ROOT}/scripts/windows-path "/outer/jobs/a b")
expect_answer(windows-path-arm64 0 stdout "x:\\jobs\\a b\n"
              ${CMAKE_COMMAND} -E env SERVICES_WINE_ARCH=arm64 WINEPREFIX=${WORK}/arm64-prefix
              ${ROOT}/scripts/windows-path "/outer/jobs/a b")
expect_answer(windows-path-arm64-no-drive 1 stderr "windows-path: no drive of ${WORK}/arm64-prefix maps /elsewhere"
              ${CMAKE_COMMAND} -E env SERVICES_WINE_ARCH=arm64 WINEPREFIX=${WORK}/arm64-prefix
              ${ROOT}/scripts/windows-path /elsewhere/jobs)
expect_answer(wine-env-help 0 stdout "Usage: . scripts/wine-env BUILD_DIR [wow64]"
              bash -c ". ${ROOT}/scripts/wine-env --help")
expect_answer(wine-env-unknown 1 stderr "wine-env: usage: . scripts/wine-env BUILD_DIR [wow64]"
              bash -c ". ${ROOT}/scripts/wine-env --bogus")
expect_answer(wine-env-no-build 1 stderr "wine-env: there is no build folder ${builds}/x86; scripts/build makes it"
              bash -c ". ${ROOT}/scripts/wine-env ${builds}/x86")
expect_answer(install-vprinter-help 0 stdout "Usage: install-vprinter" ${ROOT}/tools/vprinter/install-vprinter --help)
expect_answer(install-vprinter-unknown 1 stderr "install-vprinter: unknown option --bogus"
              ${ROOT}/tools/vprinter/install-vprinter --bogus)

# Values that are missing or wrong.
expect_answer(build-arch-missing 1 stderr "build: --arch needs x86, x64 or arm64" ${ROOT}/scripts/build --arch)
expect_answer(build-arch-wrong 1 stderr "build: unknown architecture ia64 (x86, x64 or arm64)" ${ROOT}/scripts/build --arch ia64)
expect_answer(build-two-folders 1 stderr "build: one build folder only" ${ROOT}/scripts/build a b)
expect_answer(bench-unknown-benchmark 1 stderr "bench: unknown benchmark speed (render, tasks or size)"
              ${ROOT}/scripts/bench speed)
expect_answer(prepare-prefix-no-folder 1 stderr "prepare-prefix: which build folder?" ${ROOT}/scripts/prepare-prefix)
expect_answer(prepare-prefix-missing-folder 1 stderr "prepare-prefix: there is no build folder ${builds}/x86"
              ${ROOT}/scripts/prepare-prefix ${builds}/x86)
expect_answer(setup-argument 1 stderr "setup: takes no arguments, not now" ${ROOT}/scripts/setup now)
expect_answer(setup-arm64-two-folders 1 stderr "setup-arm64: one platform folder only, not: a b" ${ROOT}/scripts/setup-arm64 a b)
expect_answer(test-value-missing 1 stderr "test: -R needs a value" ${ROOT}/scripts/test -R)
expect_answer(test-config-missing 1 stderr "test: --config needs one of x86 x86-wow64 x64 arm64" ${ROOT}/scripts/test --config)
expect_answer(test-config-wrong 1 stderr "test: unknown configuration arm (x86 x86-wow64 x64 arm64"
              ${ROOT}/scripts/test --config arm)
expect_answer(test-ctest-option-unknown 1 stderr "test: unknown option --build-and-test"
              ${ROOT}/scripts/test -R Resource --build-and-test)
expect_answer(test-word 1 stderr "test: unknown argument ResourceModule (tests are chosen with -R REGEX)"
              ${ROOT}/scripts/test ResourceModule)
expect_answer(gallery-two-folders 1 stderr "gallery: one output folder only" ${ROOT}/scripts/gallery a b)
expect_answer(gallery-no-build 1 stderr "gallery: there is no build in ${builds}/x86; run scripts/build first"
              ${ROOT}/scripts/gallery)
expect_answer(screenshot-not-png 1 stderr "screenshot-page: the picture's name ends in .png, not: page.jpg"
              ${ROOT}/scripts/screenshot-page page.jpg)

# A configuration that another run holds (its lock taken, here by flock as a
# run takes it) is refused, naming that run, before anything is set up,
# built or emptied: the other run's files stay as they are.
set(held ${WORK}/held)
set(holder "the run of scripts/test in process 4321 (since 08:00:00 UTC, log ${held}/x86/test-x86.log)")
file(WRITE ${held}/x86/test-x86.lock "${holder}\n")
file(WRITE ${held}/x86/jobs/tests/job-1.prn "a job of the run going\n")
expect_answer(test-config-in-use 1 stderr "test: x86 is in use by ${holder}; let it end (or stop it), then run again\n"
              ${CMAKE_COMMAND} -E env SERVICES_BUILD_DIR=${held}
              flock ${held}/x86/test-x86.lock ${ROOT}/scripts/test --config x86 -R ResourceModule)
file(GLOB_RECURSE held_files RELATIVE ${held} ${held}/*)
file(READ ${held}/x86/test-x86.lock held_lock)
if(NOT held_files STREQUAL "x86/jobs/tests/job-1.prn;x86/test-x86.lock" OR NOT held_lock STREQUAL "${holder}\n")
  list(APPEND failures "\ntest-config-in-use: the held configuration's folder changed: ${held_files}, lock \"${held_lock}\"")
endif()

# A build of a folder that another build holds waits for it, saying so, and
# touches nothing meanwhile (the time limit ends the wait here).
set(building ${WORK}/building)
file(MAKE_DIRECTORY ${building}/x86)
file(WRITE ${building}/x86/.build.lock "")
expect_answer(build-folder-in-use 124 stdout "build: another build of ${building}/x86 is running; waiting for it to end\n"
              flock ${building}/x86/.build.lock timeout 3 ${ROOT}/scripts/build ${building}/x86)
file(GLOB_RECURSE building_files RELATIVE ${building} ${building}/* ${building}/.*)
if(NOT building_files STREQUAL "x86/.build.lock")
  list(APPEND failures "\nbuild-folder-in-use: the waiting build touched its folder: ${building_files}")
endif()

file(WRITE ${WORK}/a-file "not a folder\n")
expect_answer(demo-out-missing 1 stderr "demo: --out needs the folder to write into\n" ${ROOT}/scripts/demo --out)
expect_answer(demo-out-empty 1 stderr "demo: --out needs the folder to write into\n" ${ROOT}/scripts/demo --out "")
expect_answer(demo-out-file 1 stderr "demo: --out names a file, not a folder: ${WORK}/a-file\n"
              ${ROOT}/scripts/demo --out ${WORK}/a-file)
expect_answer(demo-out-under-file 1 stderr "demo: --out ${WORK}/a-file/demo cannot be made: ${WORK}/a-file is a file, not a folder\n"
              ${ROOT}/scripts/demo --out ${WORK}/a-file/demo)
expect_answer(demo-choose-missing 1 stderr "demo: --choose needs one pattern of each set" ${ROOT}/scripts/demo --choose)
expect_answer(demo-choose-wrong 1 stderr "demo: --choose takes one pattern of each set, such as A6,B6,C6 (A1..A11, B1..B11, C1..C11), not A4,A9,C6"
              ${ROOT}/scripts/demo --choose A4,A9,C6)
expect_answer(demo-arch-wrong 1 stderr "demo: --arch takes x86, x64 or arm64, not ia64" ${ROOT}/scripts/demo --arch ia64)
expect_answer(demo-word 1 stderr "demo: unknown argument now" ${ROOT}/scripts/demo now)

if(EXISTS ${builds})
  list(APPEND failures "\n${builds} was made: an answer above built or set up something")
endif()
file(GLOB left RELATIVE ${WORK}/cwd ${WORK}/cwd/* ${WORK}/cwd/.*)
if(left)
  list(APPEND failures "\nfiles appeared in the working folder: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "the scripts answered otherwise:${failures}")
endif()
