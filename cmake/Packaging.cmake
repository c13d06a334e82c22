# Ostrel as a Linux desktop application: what `cmake --install` puts under the prefix beside
# the programs (the launcher, the icons, the AppStream record) and the Debian package that
# CPack makes of it (`cpack -G DEB` in the build folder). The programs find their resources
# in <prefix>/share/ostrel from their own <prefix>/bin, so the install needs no configured path.

include(GNUInstallDirs)

# `cmake --install --strip` and the package strip the programs as Debian's own packages are
# stripped, the toolchain's .comment section included.
set(OSTREL_STRIP_WRAPPER ${CMAKE_BINARY_DIR}/strip-like-debian)
if(CMAKE_STRIP AND NOT CMAKE_STRIP STREQUAL OSTREL_STRIP_WRAPPER)
  set(OSTREL_REAL_STRIP ${CMAKE_STRIP} CACHE FILEPATH "The strip program that strip-like-debian runs" FORCE)
  # The install rules read the cached value.
  set(CMAKE_STRIP ${OSTREL_STRIP_WRAPPER} CACHE FILEPATH "Strips as Debian's packaging tools do" FORCE)
endif()
if(OSTREL_REAL_STRIP)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/strip-like-debian.in ${OSTREL_STRIP_WRAPPER}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
endif()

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

# What Debian asks of every package beside the programs: its copyright, its changelog and a
# manual page for each program. The pages are made from the programs' own --help, so they
# say what this build does.
set(OSTREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ostrel)
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright DESTINATION ${OSTREL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/package/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ostrel)
file(STRINGS ${PROJECT_SOURCE_DIR}/data/package/changelog OSTREL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT OSTREL_CHANGELOG_TOP MATCHES "^ostrel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/package/changelog: its newest entry is \"${OSTREL_CHANGELOG_TOP}\", "
    "the project's version is \"${PROJECT_VERSION}\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/package/changelog)
find_program(OSTREL_GZIP gzip REQUIRED)
find_program(OSTREL_HELP2MAN help2man)
if(NOT OSTREL_HELP2MAN)
  message(FATAL_ERROR "help2man is missing: install it (scripts/setup-deps)")
endif()
set(OSTREL_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
file(MAKE_DIRECTORY ${OSTREL_PACKAGE_DOCS})
# Debian's packages compress at the best level and leave the time out of the gzip header.
add_custom_command(OUTPUT ${OSTREL_PACKAGE_DOCS}/changelog.gz
  COMMAND ${OSTREL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/data/package/changelog > ${OSTREL_PACKAGE_DOCS}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/package/changelog VERBATIM)
set(OSTREL_MANUAL_PAGES ${OSTREL_PACKAGE_DOCS}/changelog.gz)
set(OSTREL_MANUAL_ostrel "turn a Messages history into text for an AI assistant")
set(OSTREL_MANUAL_ostrel-kit "read and check a Messages database as Ostrel does, step by step")
foreach(program ostrel ostrel-kit)
  if(TARGET ${program})
    # UTF-8, so that the texts' own characters (an ellipsis, say) reach the page as written.
    add_custom_command(OUTPUT ${OSTREL_PACKAGE_DOCS}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${OSTREL_HELP2MAN} --no-info --locale=C.UTF-8
        --version-string=${PROJECT_VERSION} --name=${OSTREL_MANUAL_${program}}
        --output=${OSTREL_PACKAGE_DOCS}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${OSTREL_GZIP} -9nf ${OSTREL_PACKAGE_DOCS}/${program}.1
      DEPENDS ${program} VERBATIM)
    list(APPEND OSTREL_MANUAL_PAGES ${OSTREL_PACKAGE_DOCS}/${program}.1.gz)
    install(FILES ${OSTREL_PACKAGE_DOCS}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(ostrel-package-docs ALL DEPENDS ${OSTREL_MANUAL_PAGES})
install(FILES ${OSTREL_PACKAGE_DOCS}/changelog.gz DESTINATION ${OSTREL_DOC_DIR})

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
# Adwaita for its theme icons; and HarfBuzz's subsetter, which cuts the PDF's fonts down, named
# too so that the package says it whatever the linker records.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-manrope, fonts-dejavu-core, fonts-noto-color-emoji, adwaita-icon-theme, libharfbuzz-subset0")
# A Secret Service keeps the key of saved redactions; the desktop's address book gives the
# names; Qt's Wayland platform runs the application natively in a Wayland session (without it,
# through XWayland); the desktop portal tells the light or dark appearance. Ostrel runs
# without any of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, evolution-data-server, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-desktop-portal")
# `cpack --config CPackSourceConfig.cmake` (the package_source target): the sources alone.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/build/" "/__pycache__/")
include(CPack)

# The package, installed into a throwaway root and started there (label "package").
if(OSTREL_TESTS AND TARGET ostrel)
  add_subdirectory(tests/package)
endif()
