# The Windows release: the three programs, the README and the licence in one
# folder, zipped as <package>-<version>-windows-x86_64.zip in the build folder.
set(windows_release ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64)
set(windows_stage ${CMAKE_BINARY_DIR}/zip-stage)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${windows_release}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:keyvane> $<TARGET_FILE:certloom>
    $<TARGET_FILE:keyvane-devserver> ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${windows_stage}/${windows_release}
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_stage}
    ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${windows_release}.zip --format=zip ${windows_release}
  DEPENDS keyvane certloom keyvane-devserver ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${windows_release}.zip)

# The zip unpacked into a fresh Wine prefix, as a user would, runs from there.
if(WINDOWS_TEST_RUNNER)
  add_test(NAME windows_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/windows_zip_test.bash
    ${CMAKE_BINARY_DIR}/${windows_release}.zip)
  set_tests_properties(windows_zip PROPERTIES TIMEOUT 300)
endif()
