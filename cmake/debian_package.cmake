# The Debian package: `cmake --build build --target package` (or
# scripts/package) writes build/<package>_<version>_<arch>.deb from the
# install rules, with stripped programs, dependencies found by dpkg-shlibdeps,
# and the copyright and changelog files that Debian packages carry.
set(PACKAGE_MAINTAINER "mtls-tools maintainers <maintainers@users.noreply.c-seed-ea53b93b.example>"
  CACHE STRING "Maintainer field of the Debian package")

set(debian_docs ${CMAKE_BINARY_DIR}/debian-docs)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in ${debian_docs}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${debian_docs}/changelog @ONLY)
# gzip -n: no name or time stamp, so that the package's bytes repeat.
add_custom_command(
  OUTPUT ${debian_docs}/changelog.gz
  COMMAND gzip -9nkf ${debian_docs}/changelog
  DEPENDS ${debian_docs}/changelog
  VERBATIM)
add_custom_target(debian_docs ALL DEPENDS ${debian_docs}/changelog.gz)
install(FILES ${debian_docs}/copyright ${debian_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mutual-TLS secrets client and certificate maker")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "keyvane reads, writes and deletes one secret per run (a text, an array of
texts or a map of texts) on a remote secrets service over HTTPS with a client
certificate. certloom makes the key material for such a set-up: a
self-signed P-256 CA and client and server certificates signed by it, as PEM
files. keyvane-devserver is a local mutual-TLS stand-in for the service.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# cpack reads the members' time from SOURCE_DATE_EPOCH (cmake/release_time.cmake).
set(cpack_release_time ${CMAKE_BINARY_DIR}/cpack_release_time.cmake)
file(WRITE ${cpack_release_time} "set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_EPOCH})\n")
set(CPACK_PROJECT_CONFIG_FILE ${cpack_release_time})
include(CPack)
