# The packages of scripts/packages-run.txt (and, for tests and benches, packages-test.txt), as imported targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(Irrlicht::Irrlicht UNKNOWN IMPORTED)
set_target_properties(Irrlicht::Irrlicht PROPERTIES
  IMPORTED_LOCATION ${IRRLICHT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${IRRLICHT_INCLUDE_DIR})

find_package(OpenAL REQUIRED)
add_library(OpenAL::AL INTERFACE IMPORTED)
set_target_properties(OpenAL::AL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${OPENAL_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${OPENAL_LIBRARY})

pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(OPUSFILE REQUIRED IMPORTED_TARGET opusfile)
# Time-stretching for practice at a slower speed, pitch kept.
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)

find_package(X11 REQUIRED COMPONENTS Xrandr)

if(FBZ_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(FBZ_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
