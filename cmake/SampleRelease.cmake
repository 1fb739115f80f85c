# The payload folder the program embeds. A release build names a real one with
# -DVT4_PAYLOAD_DIR=...; otherwise the sample release is generated here, at
# configure time, by the host build of tools/sample (so that the cross build can
# use it too).
file(GLOB VT4_SAMPLE_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sample/*.cpp)
file(GLOB VT4_SAMPLE_TOOL_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sample/*.h)

if(VT4_PAYLOAD_DIR)
  set(VT4_PAYLOAD_FOLDER "${VT4_PAYLOAD_DIR}")
  return()
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VT4_SAMPLE_TOOL_SOURCES} ${VT4_SAMPLE_TOOL_HEADERS})

if(CMAKE_CROSSCOMPILING)
  find_program(VT4_HOST_CXX NAMES g++ c++ REQUIRED)
else()
  set(VT4_HOST_CXX "${CMAKE_CXX_COMPILER}")
endif()

set(_host_dir "${CMAKE_BINARY_DIR}/host")
set(_tool "${_host_dir}/vt4sample")
set(VT4_SAMPLE_TOOL "${_tool}" CACHE INTERNAL "Host build of the sample release generator")
set(VT4_PAYLOAD_FOLDER "${CMAKE_BINARY_DIR}/sample-payload")
set(_args payload "${VT4_PAYLOAD_FOLDER}")
if(VT4_SAMPLE_FULL_SIZE)
  list(APPEND _args --full-size)
endif()

# Rebuild and regenerate only when the generator's sources or options change.
set(_fingerprint "${VT4_HOST_CXX};${_args}")
foreach(_f IN LISTS VT4_SAMPLE_TOOL_SOURCES VT4_SAMPLE_TOOL_HEADERS)
  file(SHA256 "${_f}" _h)
  string(APPEND _fingerprint ";${_h}")
endforeach()
string(SHA256 _fingerprint "${_fingerprint}")
set(_stamp "${_host_dir}/sample.stamp")
set(_old "")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _old)
endif()

if(NOT _old STREQUAL _fingerprint OR NOT EXISTS "${VT4_PAYLOAD_FOLDER}/supported-exe.sha256")
  file(MAKE_DIRECTORY "${_host_dir}")
  message(STATUS "Building the sample release generator")
  execute_process(
    COMMAND "${VT4_HOST_CXX}" -std=c++20 -O2 -I "${CMAKE_SOURCE_DIR}" ${VT4_SAMPLE_TOOL_SOURCES}
            -lcrypto -o "${_tool}"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "could not build the sample release generator")
  endif()
  file(REMOVE_RECURSE "${VT4_PAYLOAD_FOLDER}")
  message(STATUS "Generating the sample release in ${VT4_PAYLOAD_FOLDER}")
  execute_process(COMMAND "${_tool}" ${_args} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "could not generate the sample release")
  endif()
  file(WRITE "${_stamp}" "${_fingerprint}")
endif()
