# The Windows release: the three programs, the README, the licence and VERSIONS
# in one folder, zipped as <package>-<version>-windows-x86_64.zip in the build
# folder. Two builds of one commit give the same bytes: the members carry the
# release time (cmake/release_time.cmake) and fixed modes (those of a checkout
# and of a link follow the umask), stand in a fixed order, the folder first,
# and hold no owner, extra times or time zone (zip -X, in UTC).
set(windows_release ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64)
set(windows_stage ${CMAKE_BINARY_DIR}/zip-stage)
set(windows_zip ${CMAKE_BINARY_DIR}/${windows_release}.zip)
set(windows_release_files LICENSE README.md VERSIONS certloom.exe keyvane-devserver.exe
  keyvane.exe)
list(TRANSFORM windows_release_files PREPEND ${windows_release}/ OUTPUT_VARIABLE windows_members)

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
  OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_stage} ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:keyvane> $<TARGET_FILE:certloom>
    $<TARGET_FILE:keyvane-devserver> ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${windows_versions} ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}/${windows_release}
    chmod 0755 . certloom.exe keyvane-devserver.exe keyvane.exe
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}/${windows_release}
    chmod 0644 LICENSE README.md VERSIONS
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}
    touch -d "${RELEASE_TIME}" ${windows_release} ${windows_members}
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}
    ${CMAKE_COMMAND} -E env TZ=UTC zip -X -q ${windows_zip} ${windows_release}/ ${windows_members}
  DEPENDS keyvane certloom keyvane-devserver ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${windows_versions}
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})

# The programs' PE headers and their stack protector.
add_test(NAME windows_pe_hardening
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/windows_pe_test.bash $<TARGET_FILE:keyvane>
    $<TARGET_FILE:certloom> $<TARGET_FILE:keyvane-devserver>)

# The zip unpacked into a fresh Wine prefix, as a user would, runs from there.
if(WINDOWS_TEST_RUNNER)
  add_test(NAME windows_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/windows_zip_test.bash
    ${windows_zip})
  set_tests_properties(windows_zip PROPERTIES TIMEOUT 300)
endif()
