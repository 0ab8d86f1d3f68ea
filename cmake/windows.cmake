# The libraries of the Windows build, from the MinGW-w64 sysroot and the
# prefix that scripts/windows-deps fills. Everything is linked statically, the
# C++ runtime included, so the programs need only the system's own DLLs.
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(ZLIB_USE_STATIC_LIBS TRUE)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
# OpenSSL's static archives leave their system libraries to the program.
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt)

# Boost is used header-only; Boost.URL's sources compile into the client.
find_path(BOOST_INCLUDE_DIR boost/version.hpp REQUIRED)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${BOOST_INCLUDE_DIR})

find_path(YAML_INCLUDE_DIRS yaml.h REQUIRED)
add_compile_definitions(YAML_DECLARE_STATIC _WIN32_WINNT=0x0A00)

# Asio's sockets.
link_libraries(ws2_32 mswsock)
add_link_options(-static $<$<CONFIG:Release>:-s>)

# The Windows counterparts of the Linux hardening: stack canaries, and an
# image that may be loaded anywhere in the 64-bit address space (ASLR with
# high entropy) with data pages that never execute (DEP).
add_compile_options($<$<CONFIG:Release>:-fstack-protector-strong>)
add_link_options($<$<CONFIG:Release>:-fstack-protector-strong>
  LINKER:--dynamicbase,--high-entropy-va,--nxcompat)
# Two builds of one commit give the same programs: no link time in the
# header, and source paths written from the source folder.
add_link_options(LINKER:--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
