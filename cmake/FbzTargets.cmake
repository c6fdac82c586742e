# Every library an fbz_ target names must exist once all folders are read; fbz_check_links,
# called at the end of the top-level CMakeLists.txt, stops the configuration when one does not.
function(fbz_note_links target)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^fbz_")
      set_property(GLOBAL APPEND PROPERTY FBZ_LINKS "${target}:${dep}")
    endif()
  endforeach()
endfunction()

function(fbz_check_links)
  get_property(links GLOBAL PROPERTY FBZ_LINKS)
  foreach(link IN LISTS links)
    string(REPLACE ":" ";" pair "${link}")
    list(GET pair 0 target)
    list(GET pair 1 dep)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} links ${dep}, which no folder defines")
    endif()
  endforeach()
endfunction()

# fbz_library(NAME SOURCES... [LINK libs...]): one library per subsystem folder; its
# folder's parent is on the include path, so code includes "platform/sound/..." style.
function(fbz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  fbz_note_links(${name} ${ARG_LINK})
endfunction()

# fbz_test(NAME SOURCES... [LINK libs...] [LABELS labels...]): one GoogleTest executable,
# registered with ctest as a single test that runs in the build's test directory.
function(fbz_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  fbz_note_links(${name} ${ARG_LINK})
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
  fbz_note_links(${name} ${ARG_LINK})
endfunction()

# fbz_subsystem(NAME [LINK deps...]): the library of a subsystem folder, made of every .cpp
# file in it.
function(fbz_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  fbz_library(${name} SOURCES ${sources} LINK ${ARG_LINK})
endfunction()

# fbz_suite(NAME [LINK deps...] [LABELS ...]): the GoogleTest executable of a tests/ folder,
# made of every *_test.cpp and helper .cpp in it.
function(fbz_suite name)
  cmake_parse_arguments(ARG "" "" "LINK;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  fbz_test(${name} SOURCES ${sources} LINK ${ARG_LINK} LABELS ${ARG_LABELS})
endfunction()

# fbz_write_link_manifest(FILE folders...): what cmake/FbzCheckIncludes.cmake compares, for
# every library and program made in those folders and their subfolders: the target's folder
# and sources relative to the source tree, and its direct fbz_ links.
function(fbz_write_link_manifest file)
  set(pending ${ARGN})
  set(targets "")
  set(text "")
  while(pending)
    list(POP_FRONT pending dir)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    foreach(target IN LISTS dir_targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      set(relative "")
      foreach(source IN LISTS sources)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
        list(APPEND relative ${source})
      endforeach()
      get_target_property(links ${target} LINK_LIBRARIES)
      list(FILTER links INCLUDE REGEX "^fbz_")
      list(APPEND targets ${target})
      string(APPEND text "set(FBZ_CHECK_${target}_FOLDER \"${folder}\")\n"
                         "set(FBZ_CHECK_${target}_SOURCES \"${relative}\")\n"
                         "set(FBZ_CHECK_${target}_LINKS \"${links}\")\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "set(FBZ_CHECK_TARGETS \"${targets}\")\n${text}")
endfunction()
