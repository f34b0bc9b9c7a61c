# The install step: the program with the MP3 component beside it (it loads libvbmp3.so from
# its own folder), a command in bin that leads there, and what the desktop needs to list and
# show it: the desktop entry, the icon in every size, and the MIME types of the program's own
# list files. `cmake --install BUILD --prefix PREFIX`; scripts/install does it for ~/.local.
include(GNUInstallDirs)

set(QUOMM3U_APP_DIR ${CMAKE_INSTALL_LIBDIR}/quomm3u)
install(TARGETS quomm3u RUNTIME DESTINATION ${QUOMM3U_APP_DIR})
if(TARGET vbmp3)
  install(TARGETS vbmp3 LIBRARY DESTINATION ${QUOMM3U_APP_DIR})
endif()
# A relative link, so that the installed tree can be moved (and DESTDIR staging works).
file(RELATIVE_PATH QUOMM3U_LINK_TARGET ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUOMM3U_APP_DIR}/quomm3u)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(REMOVE \"\${bindir}/quomm3u\")
  file(CREATE_LINK \"${QUOMM3U_LINK_TARGET}\" \"\${bindir}/quomm3u\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/quomm3u -> ${QUOMM3U_LINK_TARGET}\")
")

set(DATA ${PROJECT_SOURCE_DIR}/data)
install(FILES ${DATA}/quomm3u.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DATA}/quomm3u-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quomm3u.xml)
install(FILES ${DATA}/icons/quomm3u.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${DATA}/icons/quomm3u-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quomm3u.png)
endforeach()
