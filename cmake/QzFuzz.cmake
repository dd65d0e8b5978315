# Fuzz drivers of every parser of outside data, and the fuzz build that runs them under a
# coverage-guided fuzzer.
#
# The fuzz build: -DQZ_FUZZ=ON with clang (scripts/fuzz.sh configures it into build-fuzz/).
# Every object is compiled with coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer; each driver is linked with libFuzzer's main and the media
# library as a shared library. The GoogleTest programs and the benchmarks are left out:
# that build has the fuzz tests alone, and scripts/fuzz.sh builds only the target
# qz_fuzz_drivers (the drivers, what they link and their seeds).
# clang does not take -fexec-charset=CP932, so narrow literals keep their UTF-8 bytes
# there; that changes only the bytes of log texts, which no parser reads.

set(QZ_FUZZ_SECONDS 30 CACHE STRING "Seconds that each fuzz test of the fuzz build runs")

if(QZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QZ_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  if(QZ_SANITIZE)
    message(FATAL_ERROR "QZ_FUZZ brings its own sanitizers: leave QZ_SANITIZE off")
  endif()
  list(REMOVE_ITEM QZ_COMMON_OPTIONS -fexec-charset=CP932)
  set(QZ_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(-fsanitize=fuzzer-no-link ${QZ_FUZZ_SANITIZERS})
  add_link_options(${QZ_FUZZ_SANITIZERS})
  # The leaks that system libraries are known for (cmake/lsan.supp) pass here as they pass
  # in the sanitizer build, with those that only the fuzz runs' unwinder leaves unmatched
  # (cmake/lsan_fuzz.supp).
  file(READ ${PROJECT_SOURCE_DIR}/cmake/lsan.supp QZ_LSAN_SUPPRESSIONS)
  file(READ ${PROJECT_SOURCE_DIR}/cmake/lsan_fuzz.supp QZ_LSAN_FUZZ_SUPPRESSIONS)
  file(WRITE ${CMAKE_BINARY_DIR}/lsan.supp "${QZ_LSAN_SUPPRESSIONS}${QZ_LSAN_FUZZ_SUPPRESSIONS}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/lsan.supp
               ${PROJECT_SOURCE_DIR}/cmake/lsan_fuzz.supp)
  list(APPEND QZ_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_BINARY_DIR}/lsan.supp:print_suppressions=0")
  set(QZ_BUILD_TESTS OFF)
  set(QZ_BUILD_BENCH OFF)
  enable_testing()
  # What the fuzz runs need, and nothing else: the drivers, what they link and their seeds
  # (scripts/fuzz.sh builds this target, not the whole tree).
  add_custom_target(qz_fuzz_drivers)
endif()

# qz_fuzz_driver(<name> SOURCES files... [LIBS libs...] [SEEDS folders...]
#                [DEPENDS targets...] [DICT files...] [REPLAY_ARGS args...])
#
# One fuzz driver: the program <name> made of SOURCES, linked with LIBS (qzlib when none
# are given). The sources define the function that takes one input,
#     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
# which must answer bad data without a crash, a hang, a leak or a huge allocation, and
# abort() on any breach of what the parser promises; and, unless QZ_FUZZ_NO_MAIN is
# defined, a main that runs it over every file named on the command line, walking
# folders (media/graphics/tests/fuzz/loader_fuzz.h has one that also runs damaged
# forms of each file; media/core/tests/fuzz/archive_fuzz.cpp one of its own).
#
# SEEDS are the folders of inputs the driver starts from: relative paths are taken from
# the calling folder's sources (small files kept in the repository, among them every
# minimised input that once made the driver fail), absolute ones may name folders made at
# build time by qz_fuzz_seeds, whose targets go in DEPENDS. DICT names dictionaries of
# the format's tokens in libFuzzer's form ("name=\"bytes\"" lines); several are joined
# into one.
#
# Ordinary builds (with the tests): the test <name>_corpus runs the program's main over
# REPLAY_ARGS and every seed folder, so the optimised and the sanitizer builds replay the
# seeds and the inputs that once failed.
# The fuzz build: <name> is the libFuzzer program, and the test <name>, label `fuzz`,
# runs it for QZ_FUZZ_SECONDS from the seeds (cmake/run_fuzz_driver.sh). What it finds
# stays in <build>/fuzz/<name>/corpus for the next run; an input that fails is written to
# <build>/fuzz/<name>/crashes/. Such an input is minimised
# (`scripts/fuzz.sh minimize <name> <input>`), the fault mended, and the input added to a
# seed folder in the repository.
#
# A fuzz run fails on a crash, a sanitizer report, a leak, an abort, a single allocation
# above 1 GB or an input that takes more than 30 s. Call the function outside
# `if(QZ_BUILD_TESTS)` (it does nothing in a build without tests and without QZ_FUZZ), and
# guard a seed generator's own target with `if(QZ_BUILD_TESTS OR QZ_FUZZ)`.
#
# Example:
#   qz_fuzz_seeds(qz_wave_seeds COMMAND qz_wave_corpus)
#   qz_fuzz_driver(qz_wave_fuzz SOURCES tests/fuzz/wave_fuzz.cpp
#                  SEEDS tests/fuzz/seeds/wave ${CMAKE_CURRENT_BINARY_DIR}/qz_wave_seeds
#                  DEPENDS qz_wave_seeds DICT tests/fuzz/wave.dict)
function(qz_fuzz_driver name)
  if(NOT QZ_FUZZ AND NOT QZ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;DEPENDS;DICT;REPLAY_ARGS" ${ARGN})
  if(NOT F_SOURCES)
    message(FATAL_ERROR "qz_fuzz_driver(${name}) needs SOURCES")
  endif()
  if(NOT F_LIBS)
    set(F_LIBS qzlib)
  endif()
  set(seeds)
  foreach(folder ${F_SEEDS})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND seeds ${folder})
  endforeach()

  add_executable(${name} ${F_SOURCES})
  qz_target_options(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()

  if(NOT QZ_FUZZ)
    # Outside the fuzz build a driver only replays its seeds, as a test.
    target_compile_options(${name} PRIVATE ${QZ_TEST_OPTIMISATION})
    # Under the sanitizers a single allocation above 1 GB fails the replay, as it fails a
    # fuzz run.
    set(environment ${QZ_TEST_ENVIRONMENT})
    list(TRANSFORM environment REPLACE "^ASAN_OPTIONS=(.*)$" "ASAN_OPTIONS=\\1:max_allocation_size_mb=1024")
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_REPLAY_ARGS} ${seeds}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
    return()
  endif()

  target_compile_definitions(${name} PRIVATE QZ_FUZZ_NO_MAIN)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(qz_fuzz_drivers ${name})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
  set(dict -)
  if(F_DICT)
    set(dict ${work}.dict)
    set(text "")
    foreach(file ${F_DICT})
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(READ ${file} part)
      string(APPEND text "${part}\n")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endforeach()
    file(WRITE ${dict} "${text}")
  endif()
  add_test(NAME ${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/run_fuzz_driver.sh
                   $<TARGET_FILE:${name}> ${QZ_FUZZ_SECONDS} ${work} ${dict} ${seeds})
  math(EXPR timeout "${QZ_FUZZ_SECONDS} + 300")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout}
                       ENVIRONMENT "${QZ_TEST_ENVIRONMENT};UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# qz_fuzz_seeds(<target> COMMAND program [args...] [DEPENDS files-or-targets...])
# A seed folder made at build time, ${CMAKE_CURRENT_BINARY_DIR}/<target>: COMMAND is run
# with the folder appended to its arguments (it empties and fills it) whenever the
# program (when named by its target) or a DEPENDS entry changes; a program given through
# $<TARGET_FILE:...> or a script goes in DEPENDS too. Name <target> in the drivers'
# DEPENDS.
function(qz_fuzz_seeds target)
  if(NOT QZ_FUZZ AND NOT QZ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(S "" "" "COMMAND;DEPENDS" ${ARGN})
  list(GET S_COMMAND 0 program)
  if(TARGET ${program})
    list(APPEND S_DEPENDS ${program})
    # A seed writer is test code: compiled without optimisation, as the tests are.
    target_compile_options(${program} PRIVATE ${QZ_TEST_OPTIMISATION})
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(stamp ${folder}.stamp)
  # A program named by its target is built first and makes the folder anew when it changes.
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${S_COMMAND} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${S_DEPENDS}
    COMMENT "Making the fuzz seeds ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
