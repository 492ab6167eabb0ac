set(NIMBUS_ENGINE_MODULES "" CACHE INTERNAL "")

# Sources listed but not on disk are dropped with a warning, so a module being written does not
# stop the rest of the tree from configuring; a missing file then shows as a link error.
function(nimbus_existing_sources out)
  set(_kept "")
  foreach(_s ${ARGN})
    if(IS_ABSOLUTE ${_s})
      set(_p ${_s})
    else()
      set(_p ${CMAKE_CURRENT_SOURCE_DIR}/${_s})
    endif()
    if(EXISTS ${_p})
      list(APPEND _kept ${_s})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: source ${_s} does not exist yet; skipped")
    endif()
  endforeach()
  if(NOT _kept)
    # An empty placeholder keeps the target valid.
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/nimbus_empty.cpp)
    file(WRITE ${_stub} "// nothing yet\n")
    set(_kept ${_stub})
  endif()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()
set(NIMBUS_GAME_MODULES "" CACHE INTERNAL "")

# One static library module of the engine or the game: PREFIX_NAME, include paths rooted at the
# project root, its dependencies public, and listed among the umbrella target's modules.
function(nimbus_module prefix list_var name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  nimbus_existing_sources(M_SOURCES ${M_SOURCES})
  add_library(${prefix}_${name} STATIC ${M_SOURCES})
  target_include_directories(${prefix}_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${prefix}_${name} PUBLIC ${M_DEPS})
  nimbus_warnings(${prefix}_${name})
  set(${list_var} ${${list_var}} ${prefix}_${name} CACHE INTERNAL "")
endfunction()

# nimbus_engine_module(physics SOURCES a.cpp b.cpp DEPS engine_core PkgConfig::BULLET)
# makes the static library engine_physics.
function(nimbus_engine_module name)
  nimbus_module(engine NIMBUS_ENGINE_MODULES ${name} ${ARGN})
endfunction()

function(nimbus_game_module name)
  nimbus_module(game NIMBUS_GAME_MODULES ${name} ${ARGN})
endfunction()

# An executable of ours: tests and benchmarks.
function(nimbus_executable target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  nimbus_existing_sources(M_SOURCES ${M_SOURCES})
  add_executable(${target} ${M_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${M_DEPS})
  nimbus_warnings(${target})
endfunction()

# nimbus_test(engine_core SOURCES x_test.cpp DEPS engine_core) makes the test binary
# test_engine_core and registers its cases with CTest.
function(nimbus_test name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  nimbus_executable(test_${name} SOURCES ${M_SOURCES} DEPS ${M_DEPS} GTest::gtest GTest::gtest_main)
  # Shared test helpers: #include "support/...".
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()

function(nimbus_bench name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  nimbus_executable(bench_${name} SOURCES ${M_SOURCES} DEPS ${M_DEPS} benchmark::benchmark)
endfunction()
