# The time limit of a test, in seconds: a test that hangs fails when it runs
# out. The GoogleTest programs' cases get it through qvl3_test_dir, the
# other tests name it where they are added; tests that start whole programs
# or benchmarks (e2e, bench, scripts) set longer limits of their own.
# EveryTestHasATimeLimit (tests/layers) fails for a test without one.
set(QVL3_TEST_TIMEOUT 120)

# qvl3_library(NAME [SUBDIRS ...] [LIBS ...] [PRIVATE_LIBS ...]): the library
# of one source folder, all of its .cpp files (or those of the named
# sub-folders), include paths relative to the source root ("base/list.h").
# LIBS are part of the library's interface (its headers include theirs);
# PRIVATE_LIBS only its sources use.
function(qvl3_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SUBDIRS)
    set(srcs)
    foreach(sub ${ARG_SUBDIRS})
      file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
      list(APPEND srcs ${sub_srcs})
    endforeach()
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# qvl3_test_dir(NAME test_x [SUBDIRS ...] LIBS ...): one GoogleTest program of
# every .cpp in the current tests folder and in the named sub-folders (the
# tests of one library, sorted like the library's own folders); fixtures lie
# beside the tests and are found through QVL3_FIXTURES.
function(qvl3_test_dir name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${sub_srcs})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # The tests' own code is compiled at -O1: the code under test comes from
  # the libraries as the programs have it, and the test sources, more than
  # half of what the build compiles, take far longer to compile at -O2.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # The renderer's link-time optimisation is for its programs: a test links
  # the plain machine code its objects carry too (renderer/CMakeLists.txt).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${name} PRIVATE $<$<CONFIG:Release>:-fno-lto>)
  endif()
  # The common headers come precompiled (tests/CMakeLists.txt). Through the
  # precompiled header GCC no longer sees the standard library's inlined
  # string copies as system code and reports its known false findings of
  # out-of-bounds copies on them; the tests' own code leaves those checks to
  # ASan.
  if(TARGET qvl3_test_pch)
    target_precompile_headers(${name} REUSE_FROM qvl3_test_pch)
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-restrict)
  endif()
  target_compile_definitions(${name} PRIVATE QVL3_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    QVL3_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${QVL3_TEST_TIMEOUT}
    ENVIRONMENT "QVL3_HEADLESS=1")
endfunction()

