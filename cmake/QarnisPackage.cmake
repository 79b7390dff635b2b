# Install rules for the programs and the Debian package built from them with CPack.
include(GNUInstallDirs)

install(TARGETS qarnis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The demo servers keep their build-tree names for the scripts and tests; installed they get command names.
install(PROGRAMS $<TARGET_FILE:qarnis_demo_tips_server> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME qarnis-demo-tips-server)
install(PROGRAMS $<TARGET_FILE:qarnis_demo_feed_server> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME qarnis-demo-feed-server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qarnis)
set(CPACK_PACKAGE_VENDOR "Qarnis developers")
set(CPACK_PACKAGE_CONTACT "Qarnis developers <dev@qarnis.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of a football tips service")
set(CPACK_PACKAGE_DESCRIPTION "Qarnis logs in to a tips server and shows today's recommended matches, the history\n\
of finished recommendations with their results and the service's notices; a second tab shows live scores.\n\
The package also holds two loopback demo servers that stand in for the tips server and the live-score site.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://qarnis.example.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside what the binaries link: the CJK font the windows are laid out for, the window-system plugins for X11
# and Wayland, and Qt's translations for the standard buttons and edit menus in the user's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n")
include(CPack)
