# Run by `cmake --install` and by CPack: writes the fbzds service unit for the prefix being
# installed into, and the operator's settings file beside the system's own (/etc/default when
# the prefix is /usr, PREFIX/etc/default otherwise). An existing settings file is kept.
# Expects FBZ_SERVICE_TEMPLATE, FBZ_SERVICE_SETTINGS_TEMPLATE and FBZ_BINDIR.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(etc "/etc")
else()
  set(etc "${prefix}/etc")
endif()
set(FBZDS_PROGRAM "${prefix}/${FBZ_BINDIR}/fbzds")
set(FBZDS_SETTINGS "${etc}/default/fbzds")
file(READ "${FBZ_SERVICE_TEMPLATE}" unit)
string(CONFIGURE "${unit}" unit @ONLY)
set(unit_path "$ENV{DESTDIR}${prefix}/lib/systemd/system/fbzds.service")
message(STATUS "Installing: ${unit_path}")
file(WRITE "${unit_path}" "${unit}")
set(settings_path "$ENV{DESTDIR}${FBZDS_SETTINGS}")
if(NOT EXISTS "${settings_path}")
  message(STATUS "Installing: ${settings_path}")
  configure_file("${FBZ_SERVICE_SETTINGS_TEMPLATE}" "${settings_path}" COPYONLY)
endif()
