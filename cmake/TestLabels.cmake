# Every test entry gets labels, so that a part of the tests can be run by what
# it tests (ctest -L <label>, or the label presets of CMakePresets.json):
#   unit      the test programs' own cases of one part at a time, and the
#             checks of the built programs' files
#   run       whole runs of the programs, as a person starts them
#   sweep     a run failed at each of its mutating operations in turn
#   crash     a run ended at each of its mutating operations, as a kill would
#   powercut  a run whose power goes at each of its mutating operations
#   wine      runs under Wine (the Windows builds, and the native program in
#             a Wine prefix)
#   window    the setup window, driven under Xvfb
#   fuzz      the fuzz targets over their seeds
# An entry the table below does not know stops the configuration, so that a
# new entry is given its labels when it is added.

set(VT4_TEST_LABELS
  "product-symbols=unit"
  "product-symbols-finds-faults=unit"
  "step-calls=unit"
  "setup-program-file=unit"
  "program-imports=unit"
  "program-imports-refused=unit"
  "wine-start=wine"
  "wine-stop=wine"
  "vt4tests=unit,run,sweep"
  "vt4tests_win32=unit"
  "vt4tests_textures=unit,run,sweep"
  "vt4tests_killed=crash"
  "vt4tests_powercut=powercut"
  "vt4tests_race=run"
  "cabinet-none=unit"
  "cabinet-decompress-only=unit"
  "cabinet-full=unit"
  "cli=run"
  "cli-textures=run"
  "package=run"
  "zip=unit"
  "wine-overrides=run,wine"
  "wine-run=wine"
  "window=window,wine"
)

# vt4_label_tests(): labels the test entries of the folder whose CMakeLists.txt
# calls it, at its end.
function(vt4_label_tests)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    set(_labels "")
    if(_test MATCHES "^fuzz_")
      set(_labels fuzz)
    else()
      foreach(_entry IN LISTS VT4_TEST_LABELS)
        if(_entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL _test)
          string(REPLACE "," ";" _labels "${CMAKE_MATCH_2}")
        endif()
      endforeach()
    endif()
    if(_labels STREQUAL "")
      message(FATAL_ERROR "The test entry ${_test} has no labels: give it its labels in cmake/TestLabels.cmake")
    endif()
    # The Windows builds run every entry under Wine.
    if(CMAKE_CROSSCOMPILING AND NOT "wine" IN_LIST _labels)
      list(APPEND _labels wine)
    endif()
    set_tests_properties(${_test} PROPERTIES LABELS "${_labels}")
  endforeach()
endfunction()
