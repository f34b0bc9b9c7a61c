# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package does both). It holds what the install step installs, plus the AppStream
# metainfo. The libraries it needs come from dpkg-shlibdeps over the program and libvbmp3.so;
# only what no ELF file names is listed by hand: the GStreamer plugins the player's pipelines
# are built from, loaded by name at run time. The desktop, MIME and icon caches are refreshed
# by the triggers of desktop-file-utils, shared-mime-info and hicolor-icon-theme, so the package
# needs no maintainer scripts, and removing it leaves nothing behind.

# The maintainer named in the package and its changelog; set it to a real address for a
# package that goes to other people. The placeholder is in a domain reserved for examples, so
# no mail ever reaches a stranger.
set(QUOMM3U_PACKAGE_CONTACT "quomm3u maintainers <quomm3u@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

# Debian's copyright file, in the machine-readable format, and the changelog every package
# carries, compressed as Debian compresses it (gzip -9n: no name or time in the header). The
# changelog's date is SOURCE_DATE_EPOCH's (scripts/package sets it to the last commit's) or now.
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(TIMESTAMP QUOMM3U_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${CMAKE_BINARY_DIR}/debian/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${changelog} @ONLY)
find_program(QUOMM3U_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND ${QUOMM3U_GZIP} -9nkf ${changelog}
                   DEPENDS ${changelog} VERBATIM)
# The manual page, compressed the same way.
set(manual ${CMAKE_BINARY_DIR}/man/quomm3u.1)
configure_file(${PROJECT_SOURCE_DIR}/data/quomm3u.1 ${manual} COPYONLY)
add_custom_command(OUTPUT ${manual}.gz
                   COMMAND ${QUOMM3U_GZIP} -9nkf ${manual}
                   DEPENDS ${manual} VERBATIM)
add_custom_target(quomm3u_docs ALL DEPENDS ${changelog}.gz ${manual}.gz)
# Whatever builds the program can install it.
add_dependencies(quomm3u quomm3u_docs)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quomm3u)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUOMM3U_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music player for albums kept as M3U and PLS playlists")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop music player, in Japanese or English, that works on lists of files\n\
instead of a media database: each M3U or PLS playlist is one album. Alarm\n\
timers, a search through the playlists, album art, transfer to a portable\n\
player, a tray icon and MPRIS2.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio")
# Formats beyond MP3, FLAC and WAV (AAC, WMA), and the platform plugin of Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-libav, qt6-wayland")
# dpkg-deb's default xz at level 6 takes most of the packaging time for a few megabytes.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
