# Installing Fretblaze: the launcher `fretblaze` (it prepares the player's game folder and
# starts the game there), the game itself and its first-config writer in libexec, `fbzds` and
# `fbzchart`, the game's data and demo songs in share/fretblaze, a desktop entry with its
# icon, and a systemd unit for fbzds with its settings file. `cpack -G DEB` packs the same
# for /usr; the package depends on the Debian packages of the libraries the programs link.
include(GNUInstallDirs)
set(FBZ_INSTALL_LIBEXEC ${CMAKE_INSTALL_LIBEXECDIR}/fretblaze)
set(FBZ_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/fretblaze)

install(TARGETS fretblaze fbzconfig RUNTIME DESTINATION ${FBZ_INSTALL_LIBEXEC})
install(TARGETS fbzds fbzchart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/fretblaze DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${FBZ_INSTALL_SHARE}/data)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/songs/ DESTINATION ${FBZ_INSTALL_SHARE}/songs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/fretblaze.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/fretblaze.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(CODE "
  set(FBZ_SERVICE_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/fbzds.service.in\")
  set(FBZ_SERVICE_SETTINGS_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/fbzds.conf\")
  set(FBZ_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/install_service.cmake\")")

set(CPACK_PACKAGE_NAME fretblaze)
set(CPACK_PACKAGE_VENDOR "Fretblaze")
set(CPACK_PACKAGE_CONTACT "Fretblaze developers <fretblaze@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five-fret guitar rhythm game with network play")
set(CPACK_PACKAGE_DESCRIPTION "Fretblaze is a guitar rhythm game: notes travel down a 3D \
highway and you play them on five frets, alone or with friends over the network. It comes \
with three demo songs and the dedicated server fbzds with a systemd unit.")
set(CPACK_GENERATOR DEB)
# Installed into a staging folder under the real prefix, so the unit names /usr/bin/fbzds.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The operator's settings survive upgrades.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "/etc/default/fbzds\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
include(CPack)
