# Installing on Linux: the client (to be skinned), the skin tool, and the demo
# game with its menu entry and icon. `make install` / `make uninstall` install
# and remove these files; `make deb` packs the same files into a Debian package.
#
# Run as a script (cmake -DMANIFEST=... -P Install.cmake) it is the uninstall:
# it removes what the manifest of the last install lists, then the package's
# own folders when they are empty.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "uninstall: ${MANIFEST} not found: nothing was installed from this build")
  endif()
  file(STRINGS "${MANIFEST}" installed)
  foreach(path IN LISTS installed)
    set(path "$ENV{DESTDIR}${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(STATUS "Removing ${path}")
      file(REMOVE "${path}")
    endif()
  endforeach()
  foreach(folder IN LISTS OWN_FOLDERS)
    set(folder "$ENV{DESTDIR}${folder}")
    file(GLOB left "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
  return()
endif()

if(WIN32 OR NOT TARGET client OR NOT TARGET skinpack)
  return()
endif()

include(GNUInstallDirs)
set(CLIENT_PACKAGE skinned-game-client)
set(DEMO_GAME skinned-game-demo)
set(CLIENT_LIB_DIR lib/${CLIENT_PACKAGE})
set(CLIENT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CLIENT_PACKAGE})
set(PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PACKAGING_OUT})

# The demo game: a stripped copy of the client with the demo skin appended
# (symbols after the image would hide the package).
file(GLOB_RECURSE DEMO_SKIN_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/skins/demo/config/*)
add_custom_command(
  OUTPUT ${PACKAGING_OUT}/${DEMO_GAME}
  COMMAND ${CMAKE_STRIP} -o ${PACKAGING_OUT}/client.stripped $<TARGET_FILE:client>
  COMMAND $<TARGET_FILE:skinpack> build ${PROJECT_SOURCE_DIR}/skins/demo -o ${PACKAGING_OUT}/demo-skin.zip
  COMMAND $<TARGET_FILE:skinpack> append ${PACKAGING_OUT}/client.stripped ${PACKAGING_OUT}/demo-skin.zip
          -o ${PACKAGING_OUT}/${DEMO_GAME}
  DEPENDS client skinpack ${DEMO_SKIN_FILES}
  COMMENT "Packing the demo skin into ${DEMO_GAME}"
  VERBATIM)
add_custom_target(demo-game ALL DEPENDS ${PACKAGING_OUT}/${DEMO_GAME})

# Its menu entry names the program and the icon, which the desktop finds on
# its search paths, so the same entry serves every prefix.
set(GAME_NAME "Demo game")
set(GAME_TITLE "演示游戏")
set(GAME_COMMENT "The demo skin against the local demo platform")
set(GAME_EXEC ${DEMO_GAME})
set(GAME_ICON ${DEMO_GAME})
configure_file(${PROJECT_SOURCE_DIR}/packaging/game.desktop.in ${PACKAGING_OUT}/${DEMO_GAME}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PACKAGING_OUT}/changelog @ONLY)
add_custom_command(
  OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9nc ${PACKAGING_OUT}/changelog > ${PACKAGING_OUT}/changelog.gz
  DEPENDS ${PACKAGING_OUT}/changelog)
add_custom_target(package-docs ALL DEPENDS ${PACKAGING_OUT}/changelog.gz)

# skinpack installs itself to bin (tools/skinpack); the bare client is what
# skinpack appends a skin to, not a program to start.
install(TARGETS client RUNTIME DESTINATION ${CLIENT_LIB_DIR})
# Games go to their own folder, as Debian has them.
install(PROGRAMS ${PACKAGING_OUT}/${DEMO_GAME} DESTINATION games)
install(FILES ${PACKAGING_OUT}/${DEMO_GAME}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/demo-game.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps
        RENAME ${DEMO_GAME}.png)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PACKAGING_OUT}/changelog.gz DESTINATION ${CLIENT_DOC_DIR})

set(CLIENT_OWN_FOLDERS ${CMAKE_INSTALL_PREFIX}/${CLIENT_LIB_DIR} ${CMAKE_INSTALL_PREFIX}/${CLIENT_DOC_DIR})
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          "-DOWN_FOLDERS=${CLIENT_OWN_FOLDERS}" -P ${CMAKE_CURRENT_LIST_FILE}
  VERBATIM)

# The Debian package: the same files under /usr; Depends computed from the
# libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CLIENT_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Skinned game client developers <client@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned desktop client for a browser game")
set(CPACK_PACKAGE_DESCRIPTION "The client shows a browser game in windows drawn by a skin appended to
the executable. The package holds the client, the skinpack tool that builds
skins and appends them to the client, and a demo game with its menu entry.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends on what the programs link. libgnutls30, which the client loads only
# to check an update's signature, is among them through skinpack's link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time where the desktop shows indicators instead of a tray.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libayatana-appindicator3-1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
