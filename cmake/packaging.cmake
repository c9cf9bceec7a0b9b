# Installing ZazIze, the program and its manual page, and packaging both as a
# Debian package with CPack (`make install`, `make deb`).

include(GNUInstallDirs)

install(TARGETS zazize RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual page carries the version in its header as written, so that
# `man -l doc/zazize.1` in a checkout reads right; it must be the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/zazize.1 zazize_man_th REGEX "^\\.TH ")
if(NOT zazize_man_th MATCHES "\"ZazIze ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/zazize.1: the .TH line must name \"ZazIze ${PROJECT_VERSION}\", the project's version: ${zazize_man_th}")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/zazize.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian ships manual pages gzipped, with neither name nor time stamp in the
# header so that the package builds the same each time. `cmake --install`
# leaves the page plain; CPack's own install sets ZAZIZE_GZIP_MANPAGES (through
# CPACK_CUSTOM_INSTALL_VARIABLES below).
set(ZAZIZE_MANPAGE_DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
string(CONFIGURE [[
  if(ZAZIZE_GZIP_MANPAGES)
    set(zazize_manpage "@ZAZIZE_MANPAGE_DESTINATION@/zazize.1")
    if(NOT IS_ABSOLUTE "${zazize_manpage}")
      set(zazize_manpage "${CMAKE_INSTALL_PREFIX}/${zazize_manpage}")
    endif()
    set(zazize_manpage "$ENV{DESTDIR}${zazize_manpage}")
    execute_process(COMMAND gzip -9nf "${zazize_manpage}" RESULT_VARIABLE zazize_gzip_result)
    if(NOT zazize_gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip ${zazize_manpage} failed: ${zazize_gzip_result}")
    endif()
  endif()
]] ZAZIZE_GZIP_MANPAGE_CODE @ONLY)
install(CODE "${ZAZIZE_GZIP_MANPAGE_CODE}")

# Bash completion of the options, the verbs and the keys after --set.
install(FILES ${PROJECT_SOURCE_DIR}/doc/zazize.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zazize)

# The Debian package's own documents: the copyright file and the changelog,
# gzipped without name or time stamp, under /usr/share/doc/zazize. Only the
# package's install (ZAZIZE_DEBIAN_DOCS, set by CPack below) puts them there.
set(ZAZIZE_DEBIAN_SOURCE ${PROJECT_SOURCE_DIR}/cmake/debian)
set(ZAZIZE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zazize)
string(CONFIGURE [[
  if(ZAZIZE_DEBIAN_DOCS)
    set(zazize_docdir "@ZAZIZE_DOC_DESTINATION@")
    if(NOT IS_ABSOLUTE "${zazize_docdir}")
      set(zazize_docdir "${CMAKE_INSTALL_PREFIX}/${zazize_docdir}")
    endif()
    # file(INSTALL) puts DESTDIR in front itself; gzip needs it spelt out.
    file(INSTALL "@ZAZIZE_DEBIAN_SOURCE@/copyright" "@ZAZIZE_DEBIAN_SOURCE@/changelog"
         DESTINATION "${zazize_docdir}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND gzip -9nf "$ENV{DESTDIR}${zazize_docdir}/changelog" RESULT_VARIABLE zazize_gzip_result)
    if(NOT zazize_gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip ${zazize_docdir}/changelog failed: ${zazize_gzip_result}")
    endif()
  endif()
]] ZAZIZE_DEBIAN_DOCS_CODE @ONLY)
install(CODE "${ZAZIZE_DEBIAN_DOCS_CODE}")

# The Debian package: `cpack` in the build directory writes
# zazize_<version>_<arch>.deb there. Its Depends line comes from
# dpkg-shlibdeps (package dpkg-dev), which names the packages of the shared
# libraries the program really loads: the C library and the terminfo part of
# ncurses (libtinfo6), since the C++ runtime is linked in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zazize)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The ZazIze developers")
set(CPACK_PACKAGE_CONTACT "The ZazIze developers <zazize-bugs@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor of the Korvane configuration file")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "ZazIze is the configuration editor of Korvane (KOR), a file-area manager"
  "for BBBS bulletin boards. It edits every setting of Korvane's"
  "configuration file, kor.cfg in the current directory or in one named on"
  "the command line, through menus and forms in an 80x25 colour text screen"
  "driven from the keyboard, and writes the file back in its fixed,"
  "commented layout only when asked to save."
  ""
  "It can also take archivers, dirfiles and the user file over from an"
  "existing BBBS installation. It runs in xterm and its relatives, tmux and"
  "screen, PuTTY over SSH and the Linux console.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES ZAZIZE_GZIP_MANPAGES=ON ZAZIZE_DEBIAN_DOCS=ON)
include(CPack)
