# The Windows release: the three programs, the README, the licence and VERSIONS
# in one folder, zipped as <package>-<version>-windows-x86_64.zip in the build
# folder.
set(windows_release ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64)
set(windows_stage ${CMAKE_BINARY_DIR}/zip-stage)

# VERSIONS names the libraries that the programs carry, linked statically: the
# versions that the libraries' own files give, and the Debian source packages
# that scripts/windows-deps built OpenSSL and libyaml from.
find_package(yaml CONFIG REQUIRED)
set(debian_openssl "")
set(debian_libyaml "")
if(EXISTS ${WINDOWS_DEPS_PREFIX}/VERSIONS)
  file(STRINGS ${WINDOWS_DEPS_PREFIX}/VERSIONS built_versions)
  foreach(line IN LISTS built_versions)
    if(line MATCHES "^(openssl|libyaml) (.+)$")
      set(debian_${CMAKE_MATCH_1} " (Debian source package ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})")
    endif()
  endforeach()
endif()
set(windows_versions ${CMAKE_BINARY_DIR}/VERSIONS)
file(CONFIGURE OUTPUT ${windows_versions} CONTENT
  "The programs are linked statically with these libraries:
OpenSSL ${OPENSSL_VERSION}${debian_openssl}
libyaml ${yaml_VERSION}${debian_libyaml}
zlib ${ZLIB_VERSION_STRING}
")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${windows_release}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:keyvane> $<TARGET_FILE:certloom>
    $<TARGET_FILE:keyvane-devserver> ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${windows_versions} ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}
    ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${windows_release}.zip --format=zip ${windows_release}
  DEPENDS keyvane certloom keyvane-devserver ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${windows_versions}
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${windows_release}.zip)

# The zip unpacked into a fresh Wine prefix, as a user would, runs from there.
if(WINDOWS_TEST_RUNNER)
  add_test(NAME windows_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/windows_zip_test.bash
    ${CMAKE_BINARY_DIR}/${windows_release}.zip)
  set_tests_properties(windows_zip PROPERTIES TIMEOUT 300)
endif()
