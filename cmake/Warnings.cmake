# Compile settings every target of the project shares.
option(VT4_WERROR "Treat compiler warnings as errors (the continuous integration's builds)" OFF)

function(vt4_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VT4_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 warns of overlapping copies inside the standard library's own
    # string concatenation, where there are none (GCC bug 105329); the
    # warning stays, as a warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                               _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  if(VT4_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # The release's hardening, as Debian builds its packages: checked buffer
  # functions, a stack protector, and relocations read-only after start-up.
  # (Debian's compiler makes position-independent executables already; it is
  # asked for all the same.)
  if(VT4_HARDEN AND NOT WIN32)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -fPIE)
    target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
    target_link_options(${target} PRIVATE -pie -Wl,-z,relro,-z,now)
  endif()
  if(VT4_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()
