# The engine library, defined once for every tree (native, sanitizer, WebAssembly, fuzzing, and the
# benchmarks' structure-only variant): the same sources, include folders and warnings everywhere.
#   ach_engine_library(<name> [STRUCTURE_ONLY] [OPTIONS <compile flags, also given to users>...])
set(ACH_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR}/../engine)

function(ach_engine_library name)
  cmake_parse_arguments(ARG "STRUCTURE_ONLY" "" "OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ACH_ENGINE_DIR}/src/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ACH_ENGINE_DIR}/include PRIVATE ${ACH_ENGINE_DIR}/src)
  target_compile_features(${name} PUBLIC cxx_std_20)
  if(ARG_STRUCTURE_ONLY)
    # The checker without its field rules, to show what the rules cost.
    target_compile_definitions(${name} PRIVATE ACH_STRUCTURE_ONLY)
  endif()
  if(ARG_OPTIONS)
    target_compile_options(${name} PUBLIC ${ARG_OPTIONS})
  endif()
endfunction()

# ach_engine_tests(<name> <engine library>): the engine's GoogleTest suite, the same in every tree.
function(ach_engine_tests name engine)
  file(GLOB tests CONFIGURE_DEPENDS ${ACH_ENGINE_DIR}/tests/*_test.cpp)
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${engine} GTest::gtest GTest::gtest_main)
  # Test tables leave trailing members at their defaults.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${name} PRIVATE ACH_SAMPLES_DIR="${ACH_ENGINE_DIR}/../src/samples")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
