# Shared settings and helpers for every target of the project.

# Sources are UTF-8; narrow literals become code page 932 bytes, as the system's text is CP932 inside.
# The C++20 <chrono> header holds a literal (the micro sign) that CP932 cannot hold, so no
# source includes <chrono> directly; <thread>, <mutex> and <condition_variable> bring the
# std::chrono durations.
set(QZ_COMMON_OPTIONS
  -finput-charset=UTF-8 -fexec-charset=CP932
  -ffp-contract=off
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# Builds are mostly compiles of many objects and links of many test programs: a compiler
# cache serves a second build of the same sources on the machine when ccache is installed,
# and lld, when installed, links in a fraction of the default linker's time.
find_program(QZ_CCACHE ccache)
# On Linux the compilers and the linker run with cmake/huge_pages.c loaded, which gives their
# large blocks of memory transparent huge pages, and with glibc's allocator asked for the
# same: 13 to 22% less build time where page faults are dear (virtual machines). The library
# is built here, into the build tree, when the kernel's huge pages are not turned off.
# QZ_HUGE_PAGES=OFF builds without it.
option(QZ_HUGE_PAGES "Run the compilers and the linker with huge pages for their memory" ON)
set(qz_build_environment "")
set(qz_huge_pages_setting /sys/kernel/mm/transparent_hugepage/enabled)
# (LD_PRELOAD takes no path with a space or a colon.)
if(QZ_HUGE_PAGES AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux" AND EXISTS ${qz_huge_pages_setting}
   AND NOT CMAKE_BINARY_DIR MATCHES "[ :]")
  file(READ ${qz_huge_pages_setting} qz_huge_pages_mode)
  if(NOT qz_huge_pages_mode MATCHES "\\[never\\]")
    set(qz_huge_pages_library ${CMAKE_BINARY_DIR}/qz_huge_pages.so)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -O2 -shared -fPIC -fno-sanitize=all
                            -o ${qz_huge_pages_library} ${CMAKE_CURRENT_LIST_DIR}/huge_pages.c
                    RESULT_VARIABLE qz_huge_pages_result OUTPUT_QUIET ERROR_QUIET)
    if(qz_huge_pages_result EQUAL 0)
      set(qz_build_environment LD_PRELOAD=${qz_huge_pages_library} GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
    else()
      message(STATUS "Huge pages for the compilers: cmake/huge_pages.c did not build, going on without")
    endif()
  endif()
endif()
# On a unit it does not hold yet, the cache finds the unit's headers in the compiler's own
# list of them (depend mode) instead of running the preprocessor over the unit first.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(qz_launcher "")
  if(QZ_CCACHE)
    set(qz_launcher env ${qz_build_environment} CCACHE_DEPEND=1 ${QZ_CCACHE})
  elseif(qz_build_environment)
    set(qz_launcher env ${qz_build_environment})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${qz_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${qz_launcher})
endif()
if(qz_build_environment AND NOT CMAKE_CXX_LINKER_LAUNCHER)
  set(CMAKE_C_LINKER_LAUNCHER env ${qz_build_environment})
  set(CMAKE_CXX_LINKER_LAUNCHER env ${qz_build_environment})
endif()
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QZ_HAVE_LLD)
if(QZ_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(QZ_SANITIZE)
  set(QZ_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QZ_SANITIZE_FLAGS})
  add_link_options(${QZ_SANITIZE_FLAGS})
endif()

# Every test runs headless: no display, no sound card, no blocking message box.
set(QZ_TEST_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
if(QZ_TSAN)
  if(QZ_SANITIZE OR QZ_FUZZ)
    message(FATAL_ERROR "QZ_TSAN takes no other sanitizer: leave QZ_SANITIZE and QZ_FUZZ off")
  endif()
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
  # GL draws through llvmpipe on the calling thread, with no shader cache thread: the
  # driver's threads meet in code that the sanitizer does not see.
  list(APPEND QZ_TEST_ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
       "LP_NUM_THREADS=0" "MESA_SHADER_CACHE_DISABLE=true")
endif()
if(QZ_SANITIZE)
  list(APPEND QZ_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()

# Tests that create real SDL windows: SDL loads GL and EGL drivers at run time and unloads
# them with the window, and the blocks the drivers keep would reach the leak check with
# frames that no module names any more. Under the sanitizers these tests run with Mesa's
# drivers loaded before the program (LD_PRELOAD; ASan is told not to mind that it is not
# first), so that the drivers stay loaded and the leak check names them (cmake/lsan.supp).
# Where the drivers are not found, the leak check unwinds with the slow unwinder instead,
# which reaches the library's frames below the unloaded drivers' but deadlocks llvmpipe,
# whose code generator registers its frames under the unwinder's lock: GL draws on
# softpipe then, which generates no code.
set(QZ_NATIVE_TEST_ENVIRONMENT ${QZ_TEST_ENVIRONMENT})
if(QZ_SANITIZE)
  set(QZ_GL_PRELOAD "")
  find_file(QZ_MESA_DRI_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
  if(QZ_MESA_DRI_DRIVER)
    foreach(library libGL.so.1 libGLX_mesa.so.0 libEGL.so.1 libEGL_mesa.so.0)
      string(MAKE_C_IDENTIFIER ${library} id)
      find_file(QZ_GL_PRELOAD_${id} ${library} PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib64 /usr/lib
                NO_DEFAULT_PATH)
      if(QZ_GL_PRELOAD_${id})
        list(APPEND QZ_GL_PRELOAD ${QZ_GL_PRELOAD_${id}})
      endif()
    endforeach()
    list(APPEND QZ_GL_PRELOAD ${QZ_MESA_DRI_DRIVER})
  endif()
  if(QZ_GL_PRELOAD)
    list(JOIN QZ_GL_PRELOAD ":" preload)
    list(TRANSFORM QZ_NATIVE_TEST_ENVIRONMENT REPLACE "^ASAN_OPTIONS=(.*)$"
         "ASAN_OPTIONS=\\1:verify_asan_link_order=0")
    list(APPEND QZ_NATIVE_TEST_ENVIRONMENT "LD_PRELOAD=${preload}")
  else()
    list(TRANSFORM QZ_NATIVE_TEST_ENVIRONMENT REPLACE "^ASAN_OPTIONS=(.*)$"
         "ASAN_OPTIONS=\\1:fast_unwind_on_malloc=0")
    list(APPEND QZ_NATIVE_TEST_ENVIRONMENT "GALLIUM_DRIVER=softpipe")
  endif()
endif()

# Tests that draw through GL on real SDL windows: the device path also on a software
# rasterizer, which a start-up otherwise leaves for the software path.
set(QZ_GL_TEST_ENVIRONMENT ${QZ_NATIVE_TEST_ENVIRONMENT} "QZ_GL_SOFTWARE=1")

# qz_gl_tests(<test program> [XVFB_ARGS args...])
# Runs a GL test program on both context flavours (OpenGL 2.1, and ES 2.0 with
# QZ_GL_ES2=1): headless under the offscreen driver, and under a private Xvfb server with
# its screen readable (scripts/run-in-xvfb.sh -fbdir) when Xvfb is installed.
function(qz_gl_tests program)
  if(NOT QZ_BUILD_TESTS)
    return()
  endif()
  set(x11_environment ${QZ_GL_TEST_ENVIRONMENT})
  list(TRANSFORM x11_environment REPLACE "^SDL_VIDEODRIVER=.*$" "SDL_VIDEODRIVER=x11")
  set_tests_properties(${program} PROPERTIES ENVIRONMENT "${QZ_GL_TEST_ENVIRONMENT}")
  add_test(NAME ${program}_es2 COMMAND ${program} --gtest_color=no)
  set_tests_properties(${program}_es2 PROPERTIES ENVIRONMENT "${QZ_GL_TEST_ENVIRONMENT};QZ_GL_ES2=1" TIMEOUT 900)
  find_program(QZ_XVFB Xvfb)
  if(QZ_XVFB)
    foreach(flavour gl es2)
      set(environment ${x11_environment})
      if(flavour STREQUAL "es2")
        list(APPEND environment "QZ_GL_ES2=1")
      endif()
      add_test(NAME ${program}_xvfb_${flavour}
               COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-in-xvfb.sh -fbdir $<TARGET_FILE:${program}> --gtest_color=no)
      set_tests_properties(${program}_xvfb_${flavour} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
    endforeach()
  endif()
endfunction()

# qz_wrap_calls(<program> <symbol>...): the program's calls of each (mangled) symbol go to
# its __wrap_<symbol>, which a test defines to see them on their way into the library. Only
# the calls from other objects are wrapped, as the default linker does: lld would also wrap
# the library's calls inside the object that defines the symbol (a text drawn with its
# edge, say), and the test would see them twice.
function(qz_wrap_calls program)
  foreach(symbol ${ARGN})
    target_link_options(${program} PRIVATE LINKER:--wrap=${symbol})
  endforeach()
  if(QZ_HAVE_LLD)
    target_link_options(${program} PRIVATE -fuse-ld=bfd)
  endif()
endfunction()

# The test programs' own code (the tests, their fixtures and references, and the programs
# that make the fuzz seeds) is compiled without optimisation: the checks are the same and
# the library keeps its build's optimisation, but the tests' compile time, most of a
# build, falls by half in the optimised build and by more than half under the sanitizers.
# The tests run a little longer for it: about a fifth of the compile time it saves.
set(QZ_TEST_OPTIMISATION -O0)

# Objects that may go into a shared library are position-independent.
if(QZ_SHARED_LIBRARY)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

function(qz_target_options target)
  target_compile_options(${target} PRIVATE ${QZ_COMMON_OPTIONS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# qz_unity(<target> [APART units...])
# Compiles the target's files eight at a time as one unit: most of a file's compile time is
# the reading of the headers it shares with its neighbours. APART names the files kept out
# of those units: those with a file-local name (an anonymous namespace's, a static one)
# that another file of the target also has, and those with a using-directive at file
# scope, which would reach the files after them in a unit. Each APART argument is a unit
# of its own: one file, or several separated by spaces whose file-local names and macros
# appear in none of the others; only the last of them may have a using-directive or a
# file-local name that a header of the project also uses (a header first read after it
# would see the name). Files with compile settings of their own, generated files and C
# files are compiled alone too.
# The units are made once the calling folder's CMakeLists.txt has added every source
# (_qz_unity_units); they include their files by paths from the project root, so that a
# unit reads the same in every clone of the project and the compiler cache serves a build
# in another clone too.
function(qz_unity target)
  cmake_parse_arguments(U "" "" "APART" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(unit ${U_APART})
    separate_arguments(files UNIX_COMMAND "${unit}")
    list(LENGTH files count)
    if(count EQUAL 1)
      get_filename_component(file ${files} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      list(TRANSFORM files PREPEND "${folder}/")
      list(JOIN files "|" joined)
      set_property(TARGET ${target} APPEND PROPERTY QZ_UNITY_APART_UNITS ${joined})
    endif()
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _qz_unity_units [[${target}]])")
endfunction()

function(_qz_unity_units target)
  get_target_property(sources ${target} SOURCES)
  # The APART files that make a unit together, as paths from the project root.
  get_target_property(apart_units ${target} QZ_UNITY_APART_UNITS)
  if(NOT apart_units)
    set(apart_units)
  endif()
  string(REPLACE "|" ";" grouped "${apart_units}")
  set(alone)
  set(included)
  foreach(source ${sources})
    set(in_unit FALSE)
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_project)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE in_build)
      if(in_project AND NOT in_build)
        set(in_unit TRUE)
      endif()
      foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                       INCLUDE_DIRECTORIES)
        get_source_file_property(value ${source} ${property})
        if(value)
          set(in_unit FALSE)
        endif()
      endforeach()
    endif()
    if(in_unit)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      if(NOT relative IN_LIST grouped)
        list(APPEND included ${relative})
      endif()
    else()
      list(APPEND alone ${source})
    endif()
  endforeach()
  set(batches)
  list(LENGTH included count)
  foreach(first RANGE 0 ${count} 8)
    if(first EQUAL count)
      break()
    endif()
    list(SUBLIST included ${first} 8 batch)
    list(JOIN batch "|" joined)
    list(APPEND batches ${joined})
  endforeach()
  list(APPEND batches ${apart_units})
  set(units)
  foreach(joined ${batches})
    string(REPLACE "|" ";" batch "${joined}")
    list(TRANSFORM batch PREPEND "#include \"")
    list(TRANSFORM batch APPEND "\"\n")
    list(JOIN batch "" content)
    list(LENGTH units index)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity/unit_${index}.cpp CONTENT "${content}")
    list(APPEND units ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity/unit_${index}.cpp)
  endforeach()
  set_source_files_properties(${units} PROPERTIES GENERATED TRUE)
  set_property(TARGET ${target} PROPERTY SOURCES ${alone} ${units})
endfunction()

# qz_module(<target> [DEPS libs...] [EXCLUDE files...] [UNITY_APART units...] [NO_UNITY])
# One folder of the media library: an object library made of every .cpp/.c file directly in
# the calling folder. The folders' objects make up the one library, qzlib, that the game,
# the tools, the tests and the benchmarks link. DEPS are the outside libraries the folder
# uses; the folders reach each other's headers from the project root and link as one.
# With QZ_UNITY_LIBRARY the folder's files are compiled a few at a time (qz_unity, with
# UNITY_APART as its APART), unless NO_UNITY: files whose compile time is their own code
# (the raster kernels' templates) gain nothing from it.
function(qz_module target)
  cmake_parse_arguments(M "NO_UNITY" "" "DEPS;EXCLUDE;UNITY_APART" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex ${M_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${target} OBJECT ${sources})
    qz_target_options(${target})
    if(QZ_UNITY_LIBRARY AND NOT M_NO_UNITY)
      qz_unity(${target} APART ${M_UNITY_APART})
    endif()
    set(scope PUBLIC)
  else()
    # A folder whose first sources have not landed yet: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    set(scope INTERFACE)
  endif()
  if(M_DEPS)
    target_link_libraries(${target} ${scope} ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QZ_LIBRARY_FOLDERS ${target})
endfunction()

# qz_library(<target> [SHARED])
# The library assembled from the folders that qz_module made since the last call: a static
# archive, or with SHARED a shared library when QZ_SHARED_LIBRARY is on. The sanitizer and
# fuzz builds link the media library shared, so that each of their many programs links a
# few megabytes instead of the whole library again. A shared <target> comes with
# <target>_static, an archive of the same objects, for programs that stand objects of their
# own in for some of the library's at link time.
function(qz_library target)
  cmake_parse_arguments(L "SHARED" "" "" ${ARGN})
  get_property(folders GLOBAL PROPERTY QZ_LIBRARY_FOLDERS)
  set(variants ${target})
  if(L_SHARED AND QZ_SHARED_LIBRARY)
    add_library(${target} SHARED)
    add_library(${target}_static STATIC)
    list(APPEND variants ${target}_static)
  else()
    add_library(${target} STATIC)
  endif()
  foreach(variant ${variants})
    foreach(folder ${folders})
      target_link_libraries(${variant} PUBLIC ${folder})
    endforeach()
    target_include_directories(${variant} PUBLIC ${PROJECT_SOURCE_DIR})
  endforeach()
  set_property(GLOBAL PROPERTY QZ_LIBRARY_FOLDERS "")
endfunction()

# qz_add_test(<name> SOURCES files... [LIBS libs...])
# One GoogleTest program, registered with CTest as one test.
function(qz_add_test name)
  if(NOT QZ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  qz_target_options(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_options(${name} PRIVATE ${QZ_TEST_OPTIMISATION})
  # Most of a test file's compile time is the reading of the test framework's headers and
  # the library's: a program's files are compiled a few at a time as one unit. A file whose
  # file-local names meet another's stays a unit of its own (SKIP_UNITY_BUILD_INCLUSION).
  if(QZ_UNITY_TESTS)
    qz_unity(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QZ_TEST_ENVIRONMENT}" TIMEOUT 900)
endfunction()

# qz_tsan_tests(<test>...)
# Tests whose programs run threads (the library's own or the tests'): label tsan, which
# the ThreadSanitizer build runs (scripts/tsan.sh builds the programs of the same names).
function(qz_tsan_tests)
  if(QZ_BUILD_TESTS)
    set_property(TEST ${ARGN} APPEND PROPERTY LABELS tsan)
  endif()
endfunction()

# qz_module_tests(<module target> [LIBS extra libs...] [UNITY_APART files...])
# The programs link the library that the folder belongs to (QZ_TEST_LIBRARY, qzlib unless
# the folder sets another) after the extra libraries.
# tests/*_test.cpp of the calling folder form one program, <module>_tests;
# each tests/standalone/*.cpp is a program of its own (for tests that need a fresh process).
# UNITY_APART names test files (tests/x_test.cpp) compiled as units of their own, because a
# file-local name of theirs is also one of another file of the program.
function(qz_module_tests module)
  cmake_parse_arguments(T "" "" "LIBS;UNITY_APART" ${ARGN})
  foreach(file ${T_UNITY_APART})
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  file(GLOB shared CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  if(shared)
    qz_add_test(${module}_tests SOURCES ${shared} ${helpers} LIBS ${T_LIBS} ${QZ_TEST_LIBRARY})
  endif()
  file(GLOB standalone CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/standalone/*.cpp)
  foreach(src ${standalone})
    get_filename_component(stem ${src} NAME_WE)
    qz_add_test(${module}_${stem} SOURCES ${src} ${helpers} LIBS ${T_LIBS} ${QZ_TEST_LIBRARY})
  endforeach()
endfunction()

find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/QzArchive.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QzFuzz.cmake)
