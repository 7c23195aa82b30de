# Debian's hardening flags for the build that the Debian package is made from (the default
# preset): what dpkg-buildflags gives with bindnow added to its defaults, that is fortified
# functions (-D_FORTIFY_SOURCE=2), the stack protector, format checks, and a read-only
# relocation table bound at start (-z relro -z now). Its -g, -O2 and -ffile-prefix-map are left
# to the build type. Off in a plain configure and in the sanitized, fuzz and Windows builds
# (fortified functions need the optimiser, and those builds are never packaged).
option(BREVOLI_DEBIAN_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" OFF)
if(BREVOLI_DEBIAN_HARDENING)
  find_program(BREVOLI_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(BREVOLI_HARDENING_FLAGS "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
              ${BREVOLI_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    list(APPEND BREVOLI_HARDENING_FLAGS ${flags})
  endforeach()
  message(STATUS "Debian hardening flags: ${BREVOLI_HARDENING_FLAGS}")
endif()
