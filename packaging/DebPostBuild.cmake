# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS), on each .deb of
# CPACK_PACKAGE_FILES. CPack gives any package with a shared object under /usr/lib a postinst
# and a postrm that call ldconfig; the window module in /usr/lib/brevoli/ is a private module
# that the program loads by its path, which ldconfig never looks at, so the package is unpacked
# and packed again without them (Debian's lintian: maintscript-calls-ldconfig). The ELF files
# lose their .comment section as dh_strip does (binary-has-unneeded-section).
find_program(BREVOLI_DPKG_DEB dpkg-deb REQUIRED)
find_program(BREVOLI_OBJCOPY NAMES objcopy REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${BREVOLI_DPKG_DEB} --raw-extract "${deb}" "${tree}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  # The program and every private module it loads (the window, the print client).
  file(GLOB modules LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/lib/brevoli/*.so")
  foreach(elf IN ITEMS usr/bin/brevoli ${modules})
    if(EXISTS "${tree}/${elf}")
      execute_process(COMMAND ${BREVOLI_OBJCOPY} --remove-section=.comment "${tree}/${elf}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  # The checksums follow the stripped files.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK "${tree}/${f}")
      file(MD5 "${tree}/${f}" sum)
      string(APPEND sums "${sum}  ${f}\n")
    endif()
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  execute_process(COMMAND ${BREVOLI_DPKG_DEB} --root-owner-group --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
