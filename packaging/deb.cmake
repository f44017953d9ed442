# The Debian package (make deb): the programs, the default data and the
# manual pages under /usr, with what Debian policy asks of a binary package
# (compressed manual pages and changelog, a copyright file, stripped
# programs, library dependencies from dpkg-shlibdeps).
#
# `cmake --install` keeps installing the plain manual pages and README
# (component manpages); the package leaves that component out and takes the
# compressed ones from its own component, which a plain install skips.

set(KOLVARN_MAINTAINER "kolvarn developers <kolvarn@example.org>")
set(KOLVARN_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${KOLVARN_PACKAGE_DIR}/changelog @ONLY)
set(gzipped ${KOLVARN_PACKAGE_DIR}/changelog.gz)
# -n: no name or time stamp in the gzip header, so the package is reproducible.
add_custom_command(OUTPUT ${KOLVARN_PACKAGE_DIR}/changelog.gz
                   COMMAND gzip -9n -c ${KOLVARN_PACKAGE_DIR}/changelog > ${KOLVARN_PACKAGE_DIR}/changelog.gz
                   DEPENDS ${KOLVARN_PACKAGE_DIR}/changelog VERBATIM)
foreach(page kolvarn.1 kolvarn-export.1 kolvarn-report.1)
  add_custom_command(OUTPUT ${KOLVARN_PACKAGE_DIR}/${page}.gz
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${page} > ${KOLVARN_PACKAGE_DIR}/${page}.gz
                     DEPENDS ${CMAKE_SOURCE_DIR}/${page} VERBATIM)
  list(APPEND gzipped ${KOLVARN_PACKAGE_DIR}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${KOLVARN_PACKAGE_DIR}/README.md.gz
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/README.md > ${KOLVARN_PACKAGE_DIR}/README.md.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/README.md VERBATIM)
list(APPEND gzipped ${KOLVARN_PACKAGE_DIR}/README.md.gz)
add_custom_target(kolvarn_package_files ALL DEPENDS ${gzipped})

install(FILES ${KOLVARN_PACKAGE_DIR}/kolvarn.1.gz ${KOLVARN_PACKAGE_DIR}/kolvarn-export.1.gz
              ${KOLVARN_PACKAGE_DIR}/kolvarn-report.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KOLVARN_PACKAGE_DIR}/changelog.gz
              ${KOLVARN_PACKAGE_DIR}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolvarn COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KOLVARN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package of the program (the unnamed component) and the package's own files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified deb)  # not manpages: those are the plain pages
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack indents the lines after the synopsis itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "contest logger for the KOLVARN DX CONTEST
A full-screen 80 x 25 colour terminal logger: it checks dupes while the
call is typed, predicts the oblast of home-country stations, scores points
and multipliers per band, keeps a fixed-width text log on disk, keys a
transmitter in Morse through a serial or parallel port with an ALSA
sidetone, and lets the operator correct the log afterwards.
kolvarn-export converts the log to Cabrillo and ADIF; kolvarn-report writes
an HTML report of it with charts.")
include(CPack)
