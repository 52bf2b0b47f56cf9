# What `cmake --install` puts under the prefix and what `cpack -G DEB` packs: the two programs,
# the desktop entry and the icon. The libraries are static, so the programs carry all of the
# project's code; the package depends on the system libraries they link, as dpkg-shlibdeps
# finds them.
include(GNUInstallDirs)

set(_programs tarvox-cli)
if(TARGET tarvox)
  list(APPEND _programs tarvox)
endif()
install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/tarvox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tarvox.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME tarvox)
set(CPACK_PACKAGE_VENDOR "Tarvox developers")
set(CPACK_PACKAGE_CONTACT "Tarvox developers <tarvox@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find installed titles, preview their actors' models and convert them to FBX")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarvox finds which of a fixed set of game titles are installed (natively or in Wine prefixes), opens their asset packs, lists every actor, previews an actor's model in 3D and converts it to FBX. The package holds the window (tarvox) and the command-line tool (tarvox-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws through Mesa's or the vendor's OpenGL; the library it links does not say which.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
