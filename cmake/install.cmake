# What `cmake --install` puts where, in the GNU layout under the prefix
# (--prefix and DESTDIR work as usual; --strip strips the programs). The
# completion scripts go into the vendor folders that Debian's shells read, and
# the manual pages are the gzip -9n files that tools/docgen writes.
include(GNUInstallDirs)

install(TARGETS keyvane certloom keyvane-devserver
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

foreach(program keyvane certloom keyvane-devserver)
  install(FILES ${DOCS_DIR}/bash/${program}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT completions)
  install(FILES ${DOCS_DIR}/zsh/_${program}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT completions)
  install(FILES ${DOCS_DIR}/fish/${program}.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT completions)
endforeach()

foreach(program keyvane certloom keyvane-devserver)
  install(FILES ${DOCS_DIR}/man/${program}.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manuals)
endforeach()

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)
# A Debian package carries the licence as "copyright" instead (and lintian
# objects to a second licence file), so its build can turn this off.
option(INSTALL_LICENSE "Install LICENSE into the documentation folder" ON)
if(INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)
endif()
