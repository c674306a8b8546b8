# cmake -DWINE=<Wine loader> -DBIN=<folder of the benchmarks> -P BenchArguments.cmake
# The benchmarks' command lines: --help prints the usage and succeeds; a count
# that is not a whole number from 1 to 1000000, or an argument they do not
# take, is refused with the usage and status 2 before anything is timed.
cmake_minimum_required(VERSION 3.20)
set(failures "")

function(expect_answer program name status stream text)
  execute_process(COMMAND ${WINE} ${BIN}/${program}.exe ${ARGN} TIMEOUT 60
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # The answer goes to one stream, and nothing else is printed (nothing timed).
  if(stream STREQUAL "stdout")
    set(answer "${out}")
    set(other "${err}")
  else()
    set(answer "${err}")
    set(other "${out}")
  endif()
  string(FIND "${answer}" "${text}" at)
  string(FIND "${answer}" "Usage: ${program}.exe [" usage)
  if(at EQUAL -1 OR usage EQUAL -1 OR NOT other STREQUAL "" OR NOT got STREQUAL status)
    set(failures "${failures}\n${program} ${name}: expected status ${status} and \"${text}\" with the usage on ${stream}; got status ${got}, out \"${out}\", err \"${err}\""
        PARENT_SCOPE)
  endif()
endfunction()

set(refused "bench_render: not a count from 1 to 1000000:")
expect_answer(bench_render Help 0 stdout "Times the three-set pattern page" --help)
expect_answer(bench_render Letters 2 stderr "${refused} abc\n" abc)
expect_answer(bench_render Negative 2 stderr "${refused} -3\n" -3)
expect_answer(bench_render Zero 2 stderr "${refused} 0\n" 0)
expect_answer(bench_render TrailingLetters 2 stderr "${refused} 12x\n" 12x)
expect_answer(bench_render TooLarge 2 stderr "${refused} 1000001\n" 1000001)
expect_answer(bench_render BadRounds 2 stderr "${refused} none\n" 5 none)
expect_answer(bench_render TooMany 2 stderr "bench_render: one argument too many: 3\n" 1 2 3)

set(refused "bench_tasks: neither a count from 1 to 1000000 nor --timeline:")
expect_answer(bench_tasks Help 0 stdout "Runs the alignment and the clean" --help)
expect_answer(bench_tasks Letters 2 stderr "${refused} abc\n" abc)
expect_answer(bench_tasks Negative 2 stderr "${refused} -3\n" -3)
expect_answer(bench_tasks Zero 2 stderr "${refused} 0\n" --timeline 0)
expect_answer(bench_tasks UnknownOption 2 stderr "${refused} --bogus\n" --bogus)

if(failures)
  message(FATAL_ERROR "the benchmarks answered otherwise:${failures}")
endif()
