# fbz_library(NAME SOURCES... [LINK libs...]): one library per subsystem folder; its
# folder's parent is on the include path, so code includes "platform/sound/..." style.
function(fbz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# fbz_test(NAME SOURCES... [LINK libs...] [LABELS labels...]): one GoogleTest executable,
# registered with ctest as a single test that runs in the build's test directory.
function(fbz_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  # Servers started by tests announce themselves to a loopback address where nothing listens
  # (the connect is refused at once), never to a real master server or to the fake one that a
  # master-server test runs on 127.0.0.1 at the same time.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "FBZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};FBZ_BINARY_DIR=${PROJECT_BINARY_DIR};FBZ_MASTER_HOST=127.0.0.3")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# fbz_bench(NAME SOURCES... [LINK libs...]): one Google Benchmark program, not run by ctest.
function(fbz_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark)
endfunction()

# Links each named dependency only once its target exists, so a subsystem can name the
# libraries it builds on before all of them have code.
function(fbz_link_existing target scope)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^fbz_")
      target_link_libraries(${target} ${scope} $<TARGET_NAME_IF_EXISTS:${dep}>)
    else()
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
endfunction()

# fbz_subsystem(NAME [LINK deps...]): the library of a subsystem folder, made of every .cpp
# file in it; a folder without sources yet defines nothing.
function(fbz_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  fbz_link_existing(${name} PUBLIC ${ARG_LINK})
endfunction()

# fbz_suite(NAME [LINK deps...] [LABELS ...]): the GoogleTest executable of a tests/ folder,
# made of every *_test.cpp and helper .cpp in it.
function(fbz_suite name)
  cmake_parse_arguments(ARG "" "" "LINK;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  fbz_test(${name} SOURCES ${sources} LABELS ${ARG_LABELS})
  fbz_link_existing(${name} PRIVATE ${ARG_LINK})
endfunction()
