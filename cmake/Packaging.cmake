# Packages made with CPack (tools/make-packages.sh makes both):
# - native build: a Debian package of the console tools with the man page and
#   the bash completion;
# - Windows build: a zip of the release, the setup program, the console
#   program, the players' README and the licence (CR LF, for Notepad).
# The developers' README stays in the source.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME vt4patch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vanteon 4: Hirelings Modernization Patch")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modernization patch for Vanteon 4: Hirelings 3.1c")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# The project's licence is the MIT licence (LICENSE); the Debian package
# carries it in Debian's copyright format.
set(VT4_PACKAGE_MAINTAINER "The Vanteon 4 Modernization Patch developers <developers@vanteon4-patch.invalid>"
    CACHE STRING "The Debian package's maintainer, a name and an address")

if(WIN32)
  # The zip unpacks to one folder: the programs and their texts side by side.
  install(TARGETS vt4patch RUNTIME DESTINATION .)
  if(TARGET vt4setup)
    install(TARGETS vt4setup RUNTIME DESTINATION .)
  endif()
  # Text files a player opens with a double-click: CR LF line ends.
  foreach(_text packaging/README.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" _pair ${_text})
    list(GET _pair 0 _source)
    list(GET _pair 1 _name)
    file(READ ${CMAKE_SOURCE_DIR}/${_source} _content)
    string(REPLACE "\r\n" "\n" _content "${_content}")
    string(REPLACE "\n" "\r\n" _content "${_content}")
    file(WRITE ${CMAKE_BINARY_DIR}/packaging/${_name} "${_content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_source})
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${_name} DESTINATION .)
  endforeach()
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

  # Debian keeps manual pages and changelogs compressed, without a time
  # stamp inside.
  set(_packaging ${CMAKE_BINARY_DIR}/packaging)
  set(_debian_version ${PROJECT_VERSION}-1)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${_packaging}/changelog.Debian @ONLY)
  set(_compressed)
  foreach(_file vt4patch.1 vt4bundle.1 changelog.Debian)
    if(_file STREQUAL "changelog.Debian")
      set(_source ${_packaging}/${_file})
    else()
      set(_source ${CMAKE_SOURCE_DIR}/packaging/${_file})
    endif()
    add_custom_command(OUTPUT ${_packaging}/${_file}.gz
                       COMMAND gzip -9n -c ${_source} > ${_packaging}/${_file}.gz
                       DEPENDS ${_source} VERBATIM)
    list(APPEND _compressed ${_packaging}/${_file}.gz)
  endforeach()
  add_custom_target(vt4manpage ALL DEPENDS ${_compressed})
  install(FILES ${_packaging}/vt4patch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET vt4bundle)
    install(FILES ${_packaging}/vt4bundle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/vt4patch.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vt4patch)
  if(TARGET vt4bundle)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/vt4bundle.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vt4bundle)
  endif()
  # The players' README; the developers' stays in the source.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README)
  install(FILES ${_packaging}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's place for it: /usr/share/doc/<package>/copyright.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The package is not meant for Debian's archive: there is no bug asking
  # for it to close.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vt4patch)
  # The compiler's name in .comment sections is of no use in a package;
  # strip(1) keeps it.
  find_program(VT4_OBJCOPY NAMES objcopy)
  if(VT4_OBJCOPY)
    foreach(_program vt4patch vt4bundle)
      if(TARGET ${_program})
        install(CODE "execute_process(COMMAND ${VT4_OBJCOPY} --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_program}\")")
      endif()
    endforeach()
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  # The console tools; the game itself is not in it.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VT4_PACKAGE_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION "Installs, checks and removes the modernization patch of the game
Vanteon 4: Hirelings, release 3.1c, in game folders on this machine, also
inside Wine, Proton, Lutris and Bottles prefixes, where it sets the DLL
overrides the patch needs. vt4bundle makes and checks the bundles of
upscaled textures.")
  # The libraries it links (libc, libstdc++, libcrypto) decide its dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
