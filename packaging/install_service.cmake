# Run by `cmake --install` and by CPack: writes the systemd units of FBZ_UNITS (templates
# named NAME.service.in) for the prefix being installed into, and each settings file of
# FBZ_SETTINGS (NAME.conf, installed as default/NAME) beside the system's own: /etc when the
# prefix is /usr, PREFIX/etc otherwise. An existing settings file is kept. The folders of
# FBZ_ETC_FOLDERS are made there too. Expects FBZ_UNITS, FBZ_SETTINGS, FBZ_ETC_FOLDERS,
# FBZ_BINDIR and FBZ_SBINDIR.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(etc "/etc")
else()
  set(etc "${prefix}/etc")
endif()
set(unit_folder "${prefix}/lib/systemd/system")
set(FBZDS_PROGRAM "${prefix}/${FBZ_BINDIR}/fbzds")
set(FBZDS_SETTINGS "${etc}/default/fbzds")
set(FBZDS_INSTANCE_FOLDER "${etc}/fbzds")
set(FBZMASTER_PROGRAM "${prefix}/${FBZ_SBINDIR}/fbzmaster")
set(FBZMASTER_SETTINGS "${etc}/default/fbzmaster")

foreach(template IN LISTS FBZ_UNITS)
  get_filename_component(unit_name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" unit_name "${unit_name}")
  file(READ "${template}" unit)
  string(CONFIGURE "${unit}" unit @ONLY)
  set(unit_path "$ENV{DESTDIR}${unit_folder}/${unit_name}")
  message(STATUS "Installing: ${unit_path}")
  file(WRITE "${unit_path}" "${unit}")
endforeach()

foreach(source IN LISTS FBZ_SETTINGS)
  get_filename_component(settings_name "${source}" NAME_WE)
  set(settings_path "$ENV{DESTDIR}${etc}/default/${settings_name}")
  if(NOT EXISTS "${settings_path}")
    message(STATUS "Installing: ${settings_path}")
    # It may hold a server's password: readable by root (and systemd) only.
    configure_file("${source}" "${settings_path}" COPYONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endforeach()

foreach(folder IN LISTS FBZ_ETC_FOLDERS)
  message(STATUS "Installing: $ENV{DESTDIR}${etc}/${folder}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${etc}/${folder}")
endforeach()
