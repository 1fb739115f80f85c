# Packages made with CPack (tools/make-packages.sh makes both):
# - native build: a Debian package of the console tools with the man page and
#   the bash completion;
# - Windows build: a zip of the release, the setup program, the console
#   program, the README and the copyright file.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME vt4patch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vanteon 4: Hirelings Modernization Patch")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modernization patch for Vanteon 4: Hirelings 3.1c")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# The project has stated no licence yet: both packages carry the copyright
# file that says so.
set(VT4_COPYRIGHT_FILE ${CMAKE_SOURCE_DIR}/COPYRIGHT)

if(WIN32)
  # The zip unpacks to one folder: the programs and their texts side by side.
  install(TARGETS vt4patch RUNTIME DESTINATION .)
  if(TARGET vt4setup)
    install(TARGETS vt4setup RUNTIME DESTINATION .)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${VT4_COPYRIGHT_FILE} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  install(TARGETS vt4patch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET vt4bundle)
    install(TARGETS vt4bundle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()

  # Debian keeps manual pages compressed, without a time stamp inside.
  set(_man ${CMAKE_BINARY_DIR}/packaging/vt4patch.1.gz)
  add_custom_command(OUTPUT ${_man}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/vt4patch.1 > ${_man}
                     DEPENDS ${CMAKE_SOURCE_DIR}/packaging/vt4patch.1 VERBATIM)
  add_custom_target(vt4manpage ALL DEPENDS ${_man})
  install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/vt4patch.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vt4patch)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's place for it: /usr/share/doc/<package>/copyright.
  install(FILES ${VT4_COPYRIGHT_FILE} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vanteon 4: Hirelings Modernization Patch")
  set(CPACK_PACKAGE_DESCRIPTION "Installs, checks and removes the modernization patch of the game \
Vanteon 4: Hirelings, release 3.1c, in game folders on this machine, also inside Wine, Proton, Lutris \
and Bottles prefixes.")
  # The libraries it links (libc, libstdc++, libcrypto) decide its dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
