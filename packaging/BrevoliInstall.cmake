# What a Linux installation holds beside the program: the desktop entry and AppStream metainfo
# that put it in the desktop's menus and software centres, its icons, the man page, the licence.
set(BREVOLI_APP_ID fr.logicielsardo.Brevoli)
set(BREVOLI_RES ${PROJECT_SOURCE_DIR}/res)

install(FILES ${BREVOLI_RES}/${BREVOLI_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BREVOLI_RES}/${BREVOLI_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The 16 and 32 px icons are drawn pixel by pixel (res/DrawImages.cpp); the larger ones are
# rendered from the scalable drawing.
set(BREVOLI_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${BREVOLI_RES}/brevoli-16.png DESTINATION ${BREVOLI_ICON_DIR}/16x16/apps
        RENAME brevoli.png)
install(FILES ${BREVOLI_RES}/brevoli.png DESTINATION ${BREVOLI_ICON_DIR}/32x32/apps)
foreach(size 48 64 128 256)
  install(FILES ${BREVOLI_RES}/icons/brevoli-${size}.png
          DESTINATION ${BREVOLI_ICON_DIR}/${size}x${size}/apps RENAME brevoli.png)
endforeach()
install(FILES ${BREVOLI_RES}/icons/brevoli.svg DESTINATION ${BREVOLI_ICON_DIR}/scalable/apps)

# The man page carries the project's version; Debian keeps man pages compressed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/brevoli.1.in ${PROJECT_BINARY_DIR}/brevoli.1 @ONLY)
find_program(BREVOLI_GZIP gzip)
if(BREVOLI_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/brevoli.1.gz
                     COMMAND ${BREVOLI_GZIP} -9n -c ${PROJECT_BINARY_DIR}/brevoli.1
                             > ${PROJECT_BINARY_DIR}/brevoli.1.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/brevoli.1 VERBATIM)
  add_custom_target(brevoli_man ALL DEPENDS ${PROJECT_BINARY_DIR}/brevoli.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/brevoli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${PROJECT_BINARY_DIR}/brevoli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# git runs git-brevoli as its "brevoli" command: brevoli --changes with the range first.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/git-brevoli DESTINATION ${CMAKE_INSTALL_BINDIR})
if(BREVOLI_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/git-brevoli.1.gz
                     COMMAND ${BREVOLI_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/git-brevoli.1
                             > ${PROJECT_BINARY_DIR}/git-brevoli.1.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/git-brevoli.1 VERBATIM)
  add_custom_target(brevoli_git_man ALL DEPENDS ${PROJECT_BINARY_DIR}/git-brevoli.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/git-brevoli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/git-brevoli.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The bash completion script, made at build time from the program's option table.
if(BREVOLI_COMPLETION_FILE)
  install(FILES ${BREVOLI_COMPLETION_FILE}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brevoli
        RENAME copyright)

set(BREVOLI_PACKAGE_MAINTAINER "Logiciels Ardo" CACHE STRING
    "The Maintainer field of the Debian package (Debian wants \"Name <address>\")")

# The package's changelog, made from the project's version and its release line in the
# metainfo (version and date): a package whose version has no Debian revision is native, and
# Debian's native packages carry it as changelog.gz. The signature line is the package's
# maintainer.
file(READ ${BREVOLI_RES}/${BREVOLI_APP_ID}.metainfo.xml BREVOLI_METAINFO)
string(REGEX MATCH "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"" BREVOLI_RELEASE
       "${BREVOLI_METAINFO}")
set(BREVOLI_RELEASE_VERSION "${CMAKE_MATCH_1}")
set(BREVOLI_RELEASE_DATE "${CMAKE_MATCH_2}")
set(BREVOLI_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
if(NOT BREVOLI_RELEASE_VERSION STREQUAL BREVOLI_PACKAGE_VERSION)
  message(FATAL_ERROR "the metainfo's latest release is \"${BREVOLI_RELEASE_VERSION}\", the "
                      "project's version ${BREVOLI_PACKAGE_VERSION}: add its release line")
endif()
# The date as Debian's changelog writes it (RFC 5322), at midnight UTC of the release day.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" date "${BREVOLI_RELEASE_DATE}")
set(y ${CMAKE_MATCH_1})
math(EXPR m "${CMAKE_MATCH_2}")
math(EXPR d "${CMAKE_MATCH_3}")
# Sakamoto's rule for the day of the week (0 Sunday).
set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR index "${m} - 1")
list(GET offsets ${index} offset)
if(m LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
set(days Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET days ${weekday} day_name)
list(GET months ${index} month_name)
if(d LESS 10)
  set(d "0${d}")
endif()
set(BREVOLI_CHANGELOG_DATE "${day_name}, ${d} ${month_name} ${CMAKE_MATCH_1} 00:00:00 +0000")
file(WRITE ${PROJECT_BINARY_DIR}/package/changelog
     "brevoli (${BREVOLI_PACKAGE_VERSION}) stable; urgency=medium\n\n"
     "  * Brevoli ${BREVOLI_PACKAGE_VERSION}, released on ${BREVOLI_RELEASE_DATE}.\n\n"
     " -- ${BREVOLI_PACKAGE_MAINTAINER}  ${BREVOLI_CHANGELOG_DATE}\n")
if(BREVOLI_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
                     COMMAND ${BREVOLI_GZIP} -9n -c ${PROJECT_BINARY_DIR}/package/changelog
                             > ${PROJECT_BINARY_DIR}/package/changelog.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
  add_custom_target(brevoli_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brevoli)
endif()
# Lintian's English word lists against a French program: see the file.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brevoli.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME brevoli)

# cpack -G DEB: a Debian package whose dependencies are those of the program's shared libraries
# (dpkg-shlibdeps) and what the program loads or draws with at run time.
set(CPACK_PACKAGE_NAME brevoli)
set(CPACK_PACKAGE_VENDOR "Logiciels Ardo")
set(CPACK_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print C and C++ sources as listings with chosen page breaks")
set(CPACK_PACKAGE_DESCRIPTION
    "Brevoli prints C and C++ source files as paper listings with sensible page
breaks, steered by comment markers in the source. It also writes the pages to
PDF or text files from the command line. The interface is French.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BREVOLI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The listing font (Liberation Mono stands for Courier New), Qt's French dialogs, and Qt's
# platform plugins, among them the X11 one that the window needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n, qt6-qpa-plugins")
# Debian's default faces lack the Chinese, Japanese and Korean scripts: a character no installed
# face has prints blank (and is named on standard error).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
# The package is packed again without CPack's ldconfig scripts: see the script.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebPostBuild.cmake)
include(CPack)
