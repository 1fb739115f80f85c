# Turns the payload folder into embedded resources: a resource script for the
# Windows build, an .incbin table for the native one, and the build constants.
#
# Payload folder:
#   dinput.dll, ddraw.dll      the two proxy DLLs (resources 101, 105)
#   core-manifest.txt          the core manifest (103)
#   movies.txt                 the movie list (106), optional
#   movies/<name>              each movie the list names, under the list's id
#   supported-exe.sha256       the supported VT4Hire.exe's SHA-256 (first word)
# The two templates (102, 104) and the application manifest live in resources/.

set(VT4_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${VT4_GENERATED_DIR}")
set(_p "${VT4_PAYLOAD_FOLDER}")

foreach(_f dinput.dll ddraw.dll core-manifest.txt supported-exe.sha256)
  if(NOT EXISTS "${_p}/${_f}")
    message(FATAL_ERROR "payload folder ${_p} lacks ${_f}")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${_p}/supported-exe.sha256" "${_p}/movies.txt")

file(READ "${_p}/supported-exe.sha256" _digest)
string(REGEX MATCH "^[0-9a-fA-F]+" _digest "${_digest}")
string(TOLOWER "${_digest}" _digest)
string(LENGTH "${_digest}" _len)
if(NOT _len EQUAL 64)
  message(FATAL_ERROR "${_p}/supported-exe.sha256 does not start with a SHA-256 digest")
endif()
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_constants.h.in"
               "${VT4_GENERATED_DIR}/build_constants.h" @ONLY)

# id;path pairs
set(_res
  101 "${_p}/dinput.dll"
  102 "${CMAKE_SOURCE_DIR}/resources/vt4hook-template.ini"
  103 "${_p}/core-manifest.txt"
  104 "${CMAKE_SOURCE_DIR}/resources/options-template.ini"
  105 "${_p}/ddraw.dll")
if(EXISTS "${_p}/movies.txt")
  list(APPEND _res 106 "${_p}/movies.txt")
  file(STRINGS "${_p}/movies.txt" _rows)
  foreach(_row IN LISTS _rows)
    if(_row MATCHES "^[ \t]*([0-9]+)[ \t]+([^ \t]+)[ \t]+[^ \t]+")
      set(_movie "${_p}/movies/${CMAKE_MATCH_2}")
      if(NOT EXISTS "${_movie}")
        message(FATAL_ERROR "the movie list names ${CMAKE_MATCH_2}, which ${_p}/movies lacks")
      endif()
      list(APPEND _res ${CMAKE_MATCH_1} "${_movie}")
    endif()
  endforeach()
endif()

set(_deps "")
if(WIN32)
  enable_language(RC)
  set(_out "${VT4_GENERATED_DIR}/payload.rc")
  set(_text "#include <windows.h>\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n")
  string(APPEND _text "1 24 \"${CMAKE_SOURCE_DIR}/resources/app.manifest\"\n")
  list(APPEND _deps "${CMAKE_SOURCE_DIR}/resources/app.manifest")
  while(_res)
    list(POP_FRONT _res _id _file)
    string(APPEND _text "${_id} RCDATA \"${_file}\"\n")
    list(APPEND _deps "${_file}")
  endwhile()
else()
  set(_out "${VT4_GENERATED_DIR}/payload.S")
  set(_text "    .section .rodata.vt4payload,\"a\"\n")
  set(_table "")
  set(_count 0)
  while(_res)
    list(POP_FRONT _res _id _file)
    string(APPEND _text "    .balign 16\nvt4_res_${_id}:\n    .incbin \"${_file}\"\nvt4_res_${_id}_end:\n")
    string(APPEND _table "    .quad ${_id}, vt4_res_${_id}, vt4_res_${_id}_end - vt4_res_${_id}\n")
    list(APPEND _deps "${_file}")
    math(EXPR _count "${_count} + 1")
  endwhile()
  string(APPEND _text "    .section .data.rel.ro.vt4payload,\"aw\"\n    .balign 8\n"
                      "    .globl vt4_payload_table\nvt4_payload_table:\n${_table}"
                      "    .globl vt4_payload_count\nvt4_payload_count:\n    .quad ${_count}\n"
                      "    .section .note.GNU-stack,\"\",@progbits\n")
  enable_language(ASM)
endif()
file(CONFIGURE OUTPUT "${_out}" CONTENT "${_text}" @ONLY)
set_source_files_properties("${_out}" PROPERTIES OBJECT_DEPENDS "${_deps}")
add_library(vt4payload OBJECT "${_out}")
