# The program is built in layers that depend one way only:
#
#   platform <- core <- (gamecfg, media, discovery) <- run <- (install, uninstall, status) <- (cli, ui)
#
# Each folder is a library whose headers are reached as "<folder>/<name>.h"
# through an include root of its own that holds that folder alone (a link in
# the build folder). A library sees only the roots of what it links, so an
# include against the direction does not compile.

set(VT4_LAYER_ROOTS "${CMAKE_BINARY_DIR}/layers")

# The include root that shows `folder` of the source tree and nothing else.
function(vt4_include_root folder out)
  set(root "${VT4_LAYER_ROOTS}/${folder}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# vt4_layer(<folder> [SOURCES extra...] [LINKS lower layers and libraries...])
# builds the static library vt4<folder> from the folder's .cpp files.
function(vt4_layer folder)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  add_library(vt4${folder} STATIC ${sources} ${L_SOURCES})
  vt4_include_root(${folder} root)
  target_include_directories(vt4${folder} PUBLIC "${root}")
  target_link_libraries(vt4${folder} PUBLIC ${L_LINKS})
  vt4_target_defaults(vt4${folder})
endfunction()
