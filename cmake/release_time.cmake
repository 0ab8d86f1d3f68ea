# The time that the members of the release files carry (the .deb and the
# Windows zip), so that two builds of one commit give the same bytes, as
# RELEASE_EPOCH (seconds since 1970) and RELEASE_TIME (that time as text):
# SOURCE_DATE_EPOCH when the environment sets it; else the time of the commit
# that the source folder is a checkout of; else, for sources without their
# history (an unpacked source tarball), the newest modification time among
# them, which tar keeps when it unpacks.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(RELEASE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE release_top
      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE release_git_failed ERROR_QUIET)
    # Sources unpacked inside some other checkout are not that checkout's.
    file(REAL_PATH "${CMAKE_SOURCE_DIR}" release_source)
    if(NOT release_git_failed AND release_top STREQUAL release_source)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE RELEASE_EPOCH
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT RELEASE_EPOCH)
    file(GLOB_RECURSE release_sources LIST_DIRECTORIES false
      ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
      ${CMAKE_SOURCE_DIR}/cmake/* ${CMAKE_SOURCE_DIR}/cmd/* ${CMAKE_SOURCE_DIR}/internal/*
      ${CMAKE_SOURCE_DIR}/packaging/* ${CMAKE_SOURCE_DIR}/pkg/* ${CMAKE_SOURCE_DIR}/tools/*)
    set(RELEASE_EPOCH 0)
    foreach(file IN LISTS release_sources)
      file(TIMESTAMP "${file}" modified "%s" UTC)
      if(modified GREATER RELEASE_EPOCH)
        set(RELEASE_EPOCH ${modified})
      endif()
    endforeach()
  endif()
endif()

# string(TIMESTAMP) gives the time of SOURCE_DATE_EPOCH when that is set; it
# stays set for the rest of the configuration, whose times are all this one.
set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_EPOCH})
string(TIMESTAMP RELEASE_TIME "%Y-%m-%d %H:%M:%S UTC" UTC)
