# Installing Fretblaze: the launcher `fretblaze` in games/ (it prepares the player's game
# folder and starts the game there), the game itself and its first-config writer in libexec,
# `fbzds` and `fbzchart`, the game's data and demo songs in share/fretblaze, a desktop entry
# with its icon and a software-centre entry, systemd units for fbzds (one server, and one per
# settings file of etc/fbzds) with its settings file, and the manual pages. The master server
# `fbzmaster` installs with its own unit and settings file as a component of its own.
# `cpack -G DEB` packs the same for /usr as two packages, fretblaze and fretblaze-master, so
# the operator of a server list installs neither the game nor its engine; each depends on the
# Debian packages of the libraries its programs link.
include(GNUInstallDirs)
set(FBZ_INSTALL_LIBEXEC ${CMAKE_INSTALL_LIBEXECDIR}/fretblaze)
set(FBZ_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/fretblaze)
# Debian keeps the commands that start games in PREFIX/games, which its PATH holds.
set(FBZ_INSTALL_GAMES games)
# The project's web site, under which software centres find the screenshots of docs/.
set(FBZ_HOMEPAGE "https://fretblaze.invalid" CACHE STRING "The project's web site")
set(FBZ_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(FBZ_PACKAGING_BUILT ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS fretblaze fbzconfig RUNTIME DESTINATION ${FBZ_INSTALL_LIBEXEC} COMPONENT game)
install(TARGETS fbzds fbzchart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/fretblaze DESTINATION ${FBZ_INSTALL_GAMES}
        COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${FBZ_INSTALL_SHARE}/data
        COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/songs/ DESTINATION ${FBZ_INSTALL_SHARE}/songs
        COMPONENT game)
install(FILES ${FBZ_PACKAGING}/fretblaze.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/data/fretblaze.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
configure_file(${FBZ_PACKAGING}/org.fretblaze.fretblaze.metainfo.xml.in
               ${FBZ_PACKAGING_BUILT}/org.fretblaze.fretblaze.metainfo.xml @ONLY)
install(FILES ${FBZ_PACKAGING_BUILT}/org.fretblaze.fretblaze.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(TARGETS fbzmaster RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT master)

# Manual pages and the Debian changelog are installed compressed, as Debian keeps them.
file(MAKE_DIRECTORY ${FBZ_PACKAGING_BUILT}/man)
function(fbz_compressed source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()
set(FBZ_MANUAL_PAGES game:fretblaze.6 game:fbzds.6 game:fbzchart.1 master:fbzmaster.8)
set(FBZ_COMPRESSED_FILES ${FBZ_PACKAGING_BUILT}/changelog.gz)
fbz_compressed(${FBZ_PACKAGING}/changelog ${FBZ_PACKAGING_BUILT}/changelog.gz)
foreach(entry IN LISTS FBZ_MANUAL_PAGES)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 page)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(compressed ${FBZ_PACKAGING_BUILT}/man/${page}.gz)
  # The pages name the version being built.
  configure_file(${FBZ_PACKAGING}/man/${page} ${FBZ_PACKAGING_BUILT}/man/${page} @ONLY)
  fbz_compressed(${FBZ_PACKAGING_BUILT}/man/${page} ${compressed})
  list(APPEND FBZ_COMPRESSED_FILES ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endforeach()
add_custom_target(fbz_manual_pages ALL DEPENDS ${FBZ_COMPRESSED_FILES})

# Each package's copyright and changelog, where Debian looks for them.
foreach(package_component IN ITEMS fretblaze:game fretblaze-master:master)
  string(REPLACE ":" ";" package_component ${package_component})
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  install(FILES ${FBZ_PACKAGING}/copyright ${FBZ_PACKAGING_BUILT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

install(CODE "
  set(FBZ_UNITS \"${FBZ_PACKAGING}/fbzds.service.in;${FBZ_PACKAGING}/fbzds@.service.in\")
  set(FBZ_SETTINGS \"${FBZ_PACKAGING}/fbzds.conf\")
  set(FBZ_ETC_FOLDERS fbzds)
  set(FBZ_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(FBZ_SBINDIR \"${CMAKE_INSTALL_SBINDIR}\")
  include(\"${FBZ_PACKAGING}/install_service.cmake\")" COMPONENT game)
install(CODE "
  set(FBZ_UNITS \"${FBZ_PACKAGING}/fbzmaster.service.in\")
  set(FBZ_SETTINGS \"${FBZ_PACKAGING}/fbzmaster.conf\")
  set(FBZ_ETC_FOLDERS \"\")
  set(FBZ_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(FBZ_SBINDIR \"${CMAKE_INSTALL_SBINDIR}\")
  include(\"${FBZ_PACKAGING}/install_service.cmake\")" COMPONENT master)

set(CPACK_PACKAGE_NAME fretblaze)
set(CPACK_PACKAGE_VENDOR "Fretblaze")
set(CPACK_PACKAGE_CONTACT "Fretblaze Developers <dev@fretblaze.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FBZ_HOMEPAGE})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game master)
# Installed into a staging folder under the real prefix, so the units name /usr/bin/fbzds.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME fretblaze)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "five-fret guitar rhythm game with network play
Fretblaze is a guitar rhythm game: notes travel down a 3D highway and you
play them on five frets, alone or with friends over the network. It comes
with three demo songs and the dedicated server fbzds with systemd units.")
# Debian's free song packs, for players who want more songs than the demo songs.
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "fretsonfire-songs-sectoid, fretsonfire-songs-muldjord")

set(CPACK_DEBIAN_MASTER_PACKAGE_NAME fretblaze-master)
set(CPACK_DEBIAN_MASTER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_MASTER_DESCRIPTION "master server of the Fretblaze internet server list
fbzmaster keeps the list of Fretblaze game servers that announce themselves
and serves it to the games' server list, as a small web service on port 80
with its list in an SQLite database. It comes with a systemd unit.")

# The operators' settings survive upgrades.
file(WRITE ${FBZ_PACKAGING_BUILT}/game/conffiles "/etc/default/fbzds\n")
file(WRITE ${FBZ_PACKAGING_BUILT}/master/conffiles "/etc/default/fbzmaster\n")
set(CPACK_DEBIAN_GAME_PACKAGE_CONTROL_EXTRA ${FBZ_PACKAGING_BUILT}/game/conffiles)
set(CPACK_DEBIAN_MASTER_PACKAGE_CONTROL_EXTRA ${FBZ_PACKAGING_BUILT}/master/conffiles)
include(CPack)
