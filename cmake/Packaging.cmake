# Ostrel as a Linux desktop application: what `cmake --install` puts under the prefix beside
# the programs (the launcher, the icons, the AppStream record) and the Debian package that
# CPack makes of it (`cpack -G DEB` in the build folder). The programs find their resources
# in <prefix>/share/ostrel from their own <prefix>/bin, so the install needs no configured path.

include(GNUInstallDirs)

# The programs. The project's own libraries are static, so nothing of ours needs a library path;
# the one exception, the application that `ostrel` loads, goes where `ostrel` looks for it
# (app/CMakeLists.txt's OSTREL_APP_LIBRARY_DIR, relative to bin). ostrel-kit comes along as the diagnostic tool: it reads a
# database the way the application does (`ostrel-kit probe`, `schema`, `load`) when a user
# asks why a history does not open.
if(TARGET ostrel)
  install(TARGETS ostrel ostrel-kit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS ostrel-app LIBRARY DESTINATION ${OSTREL_APP_LIBRARY_DIR})
else()
  install(TARGETS ostrel-kit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The desktop's view of the application: its launcher, its icon in the hicolor theme (the
# same picture the window and the tray show) with the one-colour variant that panels and
# lists recolour, and the record that software centres read.
if(TARGET ostrel)
  set(OSTREL_APP_ID org.ostrel.Ostrel)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${OSTREL_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${OSTREL_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${OSTREL_APP_ID}-symbolic.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${OSTREL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The record's newest release is the version the programs report; a release that forgot
  # one of the two stops here rather than in a software centre.
  file(READ ${PROJECT_SOURCE_DIR}/data/${OSTREL_APP_ID}.metainfo.xml OSTREL_METAINFO)
  string(REGEX MATCH "<release version=\"([^\"]+)\"" OSTREL_METAINFO_RELEASE "${OSTREL_METAINFO}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "data/${OSTREL_APP_ID}.metainfo.xml: its newest release is \"${CMAKE_MATCH_1}\", "
      "the project's version is \"${PROJECT_VERSION}\"")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/data/${OSTREL_APP_ID}.metainfo.xml)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "The Ostrel developers")
set(CPACK_PACKAGE_CONTACT "The Ostrel developers <developers@ostrel.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn a Messages history into text for an AI assistant")
# Debian shows the long description as written: lines under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Ostrel reads a Messages database copied from a Mac or taken from a device"
  "backup and turns a conversation into a transcript for an AI chat assistant."
  "It says whether the transcript fits the chosen AI plan, flags and redacts"
  "passwords, card numbers, codes and other sensitive items, and copies the"
  "result with a prompt or exports it as text, JSON Lines, CSV, Word, Excel or"
  "PDF. It makes no network connection and never writes the database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; among them libqt6gui6 and libqt6svg6,
# which also carry the X11 platform plugin and the SVG icon engine that Qt loads at run time.
# What no linker entry reveals is named here: the fonts the application relies on (Manrope
# for its brand face, DejaVu Sans for PDF pages, Noto Color Emoji for emoji in messages) and
# Adwaita for its theme icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-manrope, fonts-dejavu-core, fonts-noto-color-emoji, adwaita-icon-theme")
# A Secret Service keeps the key of saved redactions; the desktop portal tells the light or
# dark appearance. Ostrel runs without either.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-desktop-portal")
# `cpack --config CPackSourceConfig.cmake` (the package_source target): the sources alone.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/build/" "/__pycache__/")
include(CPack)

# The package, installed into a throwaway root and started there (label "package").
if(OSTREL_TESTS AND TARGET ostrel)
  add_subdirectory(tests/package)
endif()
