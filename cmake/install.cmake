# Installing QUELT as a Linux program, and its Debian package.
#
#   PREFIX/bin/quelt                      the program
#   PREFIX/lib/quelt/pkzip                the archiver QUELT runs, off PATH
#   PREFIX/share/man/man1/quelt.1.gz      and quelt-pkzip.1.gz
#   PREFIX/share/quelt/terminfo/          terminal types of BBS clients the system may lack
#   PREFIX/share/doc/quelt/               README.md, copyright, changelog.gz
#                                         (the Debian changelog made from CHANGELOG.md)
#
# `make install` / `make uninstall` and `make deb` drive these rules.

set(QUELT_DOC_DIR share/doc/quelt)
set(QUELT_MAN_DIR share/man/man1)
set(QUELT_MAINTAINER "QUELT maintainers <quelt@example.org>" CACHE STRING
    "Maintainer named in the Debian package and its changelog")

# Manual pages are installed compressed (man reads them so; Debian wants it),
# with gzip -n so the package's bytes do not depend on the build time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(QUELT_MAN_PAGES quelt.1 quelt-pkzip.1)
set(QUELT_MAN_OUTPUTS)
foreach(page ${QUELT_MAN_PAGES})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/man/${page} > ${out}
                     DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND QUELT_MAN_OUTPUTS ${out})
endforeach()

# The changelog of the package, made from the upstream CHANGELOG.md, whose
# newest entry must be this version.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QUELT_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${QUELT_DEBIAN_CHANGELOG}.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.py
                           ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} ${QUELT_MAINTAINER}
                           ${QUELT_DEBIAN_CHANGELOG}
                   COMMAND ${GZIP_PROGRAM} -9nc ${QUELT_DEBIAN_CHANGELOG} > ${QUELT_DEBIAN_CHANGELOG}.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.py
                   VERBATIM)
# Part of `all`, so plain `make` and `make install` have them; `make run`
# builds only the two programs.
add_custom_target(quelt_docs ALL DEPENDS ${QUELT_MAN_OUTPUTS} ${QUELT_DEBIAN_CHANGELOG}.gz)

# The terminal descriptions that come with QUELT, compiled where the program
# looks for them: share/quelt/terminfo beside its bin/, in the build tree as
# once installed.
find_program(TIC_PROGRAM tic REQUIRED)
set(QUELT_TERMINFO_SOURCE ${CMAKE_SOURCE_DIR}/packaging/terminfo/quelt.ti)
set(QUELT_TERMINFO_DIR ${CMAKE_BINARY_DIR}/share/quelt/terminfo)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/share/quelt/terminfo.stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUELT_TERMINFO_DIR}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELT_TERMINFO_DIR}
                   COMMAND ${TIC_PROGRAM} -x -o ${QUELT_TERMINFO_DIR} ${QUELT_TERMINFO_SOURCE}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/share/quelt/terminfo.stamp
                   DEPENDS ${QUELT_TERMINFO_SOURCE} VERBATIM)
add_custom_target(quelt_terminfo ALL DEPENDS ${CMAKE_BINARY_DIR}/share/quelt/terminfo.stamp)
add_dependencies(quelt quelt_terminfo)
install(DIRECTORY ${QUELT_TERMINFO_DIR} DESTINATION share/quelt)

install(TARGETS quelt RUNTIME DESTINATION bin)
if(TARGET pkzip)
  install(TARGETS pkzip RUNTIME DESTINATION ${QUELT_ARCHIVER_SUBDIR})
endif()
install(FILES ${QUELT_MAN_OUTPUTS} DESTINATION ${QUELT_MAN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${QUELT_DEBIAN_CHANGELOG}.gz
        DESTINATION ${QUELT_DOC_DIR})

# `make uninstall` removes what the last `make install` put down, as its
# record (installed-files.txt in the build directory) lists it, DESTDIR
# included; see cmake/uninstall.cmake.

# The Debian package: `cpack -G DEB` in the build directory (make deb).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUELT_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose a FILE_ID.DIZ and add it to a ZIP archive")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "QUELT is a full-screen text-mode program for the sysop of a BBS files area.\nIt composes a FILE_ID.DIZ description (up to ten lines of 45 characters,\nin code page 437) and adds it to a ZIP archive by running its own archiver,\nwhich appends the entry without rewriting the archive. It keeps the look\nand keys of its DOS design on a Linux terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(QUELT_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package CACHE PATH "Where make deb puts the package")
set(CPACK_PACKAGE_DIRECTORY ${QUELT_PACKAGE_DIRECTORY})
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
