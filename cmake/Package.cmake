# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package does both). It holds what the install step installs, plus the AppStream
# metainfo. The libraries it needs come from dpkg-shlibdeps over the program and libvbmp3.so;
# only what no ELF file names is listed by hand: the GStreamer plugins the player's pipelines
# are built from, loaded by name at run time. The desktop, MIME and icon caches are refreshed
# by the triggers of desktop-file-utils, shared-mime-info and hicolor-icon-theme, so the package
# needs no maintainer scripts, and removing it leaves nothing behind.
# Debian's copyright file, in the machine-readable format, where Debian keeps it.
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quomm3u)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "quomm3u maintainers <quomm3u@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music player for albums kept as M3U and PLS playlists")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop music player with a Japanese interface that works on lists of files instead of\n\
a media database: each M3U or PLS playlist is one album. Alarm timers, a search through the\n\
playlists, album art, transfer to a portable player, a tray icon and MPRIS2.")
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
