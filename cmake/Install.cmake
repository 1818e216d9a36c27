# Installing: the program with its configuration, language files and default world beside it in a
# folder of its own (it finds them beside itself), a command on PATH that links to it, and what a
# desktop needs: the menu entry, the icon at the usual sizes, an autostart entry (the program
# lives in the notification area), AppStream metadata and the manual page. CPack makes a Debian
# package of the same.
include(GNUInstallDirs)
set(KW_APP_ID com.talvo.KWConfig)
set(KW_PROGRAM_DIR lib/kwconfig)

install(TARGETS KWConfig RUNTIME DESTINATION ${KW_PROGRAM_DIR})
install(FILES ${KW_DATA_FILES_INSTALLED} DESTINATION ${KW_PROGRAM_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/command)
file(CREATE_LINK ../${KW_PROGRAM_DIR}/KWConfig ${PROJECT_BINARY_DIR}/command/KWConfig SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/command/KWConfig DESTINATION ${CMAKE_INSTALL_BINDIR})

set(KW_DESKTOP ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${KW_DESKTOP}/${KW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KW_DESKTOP}/${KW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Installed for the system (prefix /usr, as the package is), the autostart entry belongs in /etc.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(KW_AUTOSTART_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart)
else()
  set(KW_AUTOSTART_DIR ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
endif()
install(FILES ${KW_DESKTOP}/autostart.desktop DESTINATION ${KW_AUTOSTART_DIR} RENAME ${KW_APP_ID}.desktop)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${KW_DESKTOP}/icons/${size}x${size}/${KW_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, compressed as packages keep them (no time stamp, so builds are the same).
set(KW_MAN_PAGE ${PROJECT_BINARY_DIR}/man/KWConfig.1.gz)
add_custom_command(OUTPUT ${KW_MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/KWConfig.1 > ${KW_MAN_PAGE}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/KWConfig.1 VERBATIM)
add_custom_target(kw_man_page ALL DEPENDS ${KW_MAN_PAGE})
install(FILES ${KW_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What a Debian package needs beside the files: its copyright and changelog.
set(KW_CHANGELOG ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${KW_CHANGELOG}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/package/changelog > ${KW_CHANGELOG}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/package/changelog VERBATIM)
add_custom_target(kw_changelog ALL DEPENDS ${KW_CHANGELOG})
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${KW_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kwconfig)
# Building the program builds all it installs, so installing needs no build of the tests.
add_dependencies(KWConfig kw_man_page kw_changelog)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME kwconfig)
set(CPACK_PACKAGE_VENDOR "KWConfig developers")
set(CPACK_PACKAGE_CONTACT "KWConfig developers <kwconfig@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility of a KW7100-family wireless adapter")
set(CPACK_PACKAGE_DESCRIPTION
    "KWConfig shows the wireless networks in range and joins one (open, WEP,\nWPA, WPA2, pre-shared key, 802.1X with TLS, PEAP or TTLS), watches the\nlink, sets the radio, keeps named profiles and runs the adapter as an\naccess point with a MAC address filter. It lives in the notification\narea; an operator console drives every window from a terminal or a\nscript.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A file in /etc is the administrator's to change: an upgrade keeps their edits.
if(IS_ABSOLUTE ${KW_AUTOSTART_DIR})
  file(WRITE ${PROJECT_BINARY_DIR}/package/conffiles "${KW_AUTOSTART_DIR}/${KW_APP_ID}.desktop\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/conffiles)
endif()
include(CPack)
