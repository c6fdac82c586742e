# Runs the include check on small trees made here, each with its own manifest, and checks
# what it finds:
#   cmake -DCHECKER=<FbzCheckIncludes.cmake> -DWORK_DIR=<scratch dir> -P include_links_test.cmake
cmake_minimum_required(VERSION 3.20)

set(failures 0)

# check_case(WHAT PASSES|FAILS FILES path=text... TARGETS name|folder|sources|links...
#            [SAYS line...]): writes the tree and its manifest (sources and links separated
# by commas), runs the check on it, and expects it to pass or fail as said, printing every
# line given.
function(check_case what outcome)
  cmake_parse_arguments(ARG "" "" "FILES;TARGETS;SAYS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${what}" name)
  set(dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(entry IN LISTS ARG_FILES)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 text)
    file(WRITE ${dir}/${path} "${text}\n")
  endforeach()
  set(names "")
  set(manifest "")
  foreach(row IN LISTS ARG_TARGETS)
    string(REPLACE "|" ";" fields "${row}|")
    list(GET fields 0 target)
    list(GET fields 1 folder)
    list(GET fields 2 sources)
    list(GET fields 3 links)
    string(REPLACE "," ";" sources "${sources}")
    string(REPLACE "," ";" links "${links}")
    list(APPEND names ${target})
    string(APPEND manifest "set(FBZ_CHECK_${target}_FOLDER \"${folder}\")\n"
                           "set(FBZ_CHECK_${target}_SOURCES \"${sources}\")\n"
                           "set(FBZ_CHECK_${target}_LINKS \"${links}\")\n")
  endforeach()
  file(WRITE ${dir}/manifest.cmake "set(FBZ_CHECK_TARGETS \"${names}\")\n${manifest}")

  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${dir}/manifest.cmake -DSOURCE_DIR=${dir} -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  set(ok TRUE)
  if((outcome STREQUAL "PASSES" AND NOT result EQUAL 0) OR
     (outcome STREQUAL "FAILS" AND result EQUAL 0))
    set(ok FALSE)
  endif()
  foreach(line IN LISTS ARG_SAYS)
    string(FIND "${said}" "${line}" at)
    if(at EQUAL -1)
      set(ok FALSE)
      string(APPEND said "(not said: ${line})\n")
    endif()
  endforeach()
  if(ok)
    message("ok: ${what}")
  else()
    message("FAILED: ${what}: expected it ${outcome}, got result ${result}:\n${said}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

check_case("includes from linked folders, local and system includes" PASSES
  FILES "a/a.cpp=#include \"a/a.h\"\n#include \"b/b.h\"\n#include \"local.h\"\n#include <vector>"
        "a/a.h=#include \"b/b.h\"" "b/b.cpp=#include \"b/b.h\"" "b/b.h=#pragma once"
  TARGETS "fbz_a|a|a/a.cpp|fbz_b,Threads::Threads" "fbz_b|b|b/b.cpp|"
  SAYS "includes and links agree over 2 targets")

check_case("a link nothing includes" FAILS
  FILES "a/a.cpp=#include \"b/b.h\"" "b/b.cpp=" "c/c.cpp="
  TARGETS "fbz_a|a|a/a.cpp|fbz_b,fbz_c" "fbz_b|b|b/b.cpp|" "fbz_c|c|c/c.cpp|"
  SAYS "fbz_a links fbz_c, but nothing of a/ it builds includes c/")

check_case("an include from a folder it does not link" FAILS
  FILES "a/a.cpp=#include \"b/b.h\"\n  #  include \"c/c.h\" // spaced" "b/b.cpp=" "c/c.cpp="
  TARGETS "fbz_a|a|a/a.cpp|fbz_b" "fbz_b|b|b/b.cpp|" "fbz_c|c|c/c.cpp|"
  SAYS "a/a.cpp includes \"c/c.h\", but fbz_a links no library of c/")

check_case("the header named like a source includes what its target does not link" FAILS
  FILES "a/a.cpp=#include \"a/a.h\"" "a/a.h=#include \"c/c.h\"" "c/c.cpp="
  TARGETS "fbz_a|a|a/a.cpp|" "fbz_c|c|c/c.cpp|"
  SAYS "a/a.h includes \"c/c.h\", but fbz_a links no library of c/")

check_case("a folder reached through a linked library's links" PASSES
  FILES "a/a.cpp=#include \"b/b.h\"\n#include \"c/c.h\"" "b/b.cpp=#include \"c/c.h\"" "c/c.cpp="
  TARGETS "fbz_a|a|a/a.cpp|fbz_b" "fbz_b|b|b/b.cpp|fbz_c" "fbz_c|c|c/c.cpp|")

check_case("platform subfolders are libraries of their own" FAILS
  FILES "app/app.cpp=#include \"platform/sound/s.h\"" "platform/sound/s.cpp="
        "platform/log/l.cpp="
  TARGETS "fbz_app|app|app/app.cpp|fbz_log" "fbz_sound|platform/sound|platform/sound/s.cpp|"
          "fbz_log|platform/log|platform/log/l.cpp|"
  SAYS "app/app.cpp includes \"platform/sound/s.h\", but fbz_app links no library of platform/sound/"
       "fbz_app links fbz_log, but nothing of app/ it builds includes platform/log/")

check_case("a header of the folder as a whole includes what no target of it links" FAILS
  FILES "a/one.cpp=#include \"a/common.h\"" "a/two.cpp=" "a/common.h=#include \"c/c.h\""
        "c/c.cpp="
  TARGETS "fbz_one|a|a/one.cpp|" "fbz_two|a|a/two.cpp|" "fbz_c|c|c/c.cpp|"
  SAYS "a/common.h includes \"c/c.h\", but no target of a/ links a library of c/")

check_case("one target of the folder linking it is enough for its shared headers" PASSES
  FILES "a/one.cpp=#include \"a/common.h\"" "a/two.cpp=" "a/common.h=#include \"c/c.h\""
        "c/c.cpp="
  TARGETS "fbz_one|a|a/one.cpp|" "fbz_two|a|a/two.cpp|fbz_c" "fbz_c|c|c/c.cpp|")

check_case("a library of its own folder is linked without an include of another folder" PASSES
  FILES "g/rules.cpp=" "g/scene.cpp=#include \"g/rules.h\""
  TARGETS "fbz_rules|g|g/rules.cpp|" "fbz_scene|g|g/scene.cpp|fbz_rules")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
