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
# The English translation, which the program looks for beside itself.
install(FILES ${CMAKE_BINARY_DIR}/bin/quomm3u_en.qm DESTINATION ${QUOMM3U_APP_DIR})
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
# The menu starts the command by its full path: the prefix's bin need not be on the PATH the
# desktop session has. The path is quoted as desktop entries quote arguments, so that a prefix
# holding a space or another reserved character still launches: inside the double quotes "\",
# '"', "`" and "$" take a backslash; the value's own escaping then doubles every backslash, and
# a literal "%" is written "%%".
install(CODE "set(QUOMM3U_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QUOMM3U_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUOMM3U_ENTRY_DATADIR}/applications/quomm3u.desktop")
  set(command "${CMAKE_INSTALL_PREFIX}/${QUOMM3U_ENTRY_BINDIR}/quomm3u")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "\"" "\\\"" command "${command}")
  string(REPLACE "`" "\\`" command "${command}")
  string(REPLACE "$" "\\$" command "${command}")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "%" "%%" command "${command}")
  file(READ "${entry}" content)
  string(REPLACE "\nExec=quomm3u " "\nExec=\"${command}\" " content "${content}")
  file(WRITE "${entry}" "${content}")
  message(STATUS "Exec line of ${entry}: \"${command}\"")
]])
install(FILES ${DATA}/quomm3u-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quomm3u.xml)
install(FILES ${DATA}/icons/quomm3u.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${DATA}/icons/quomm3u-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quomm3u.png)
endforeach()
# The AppStream description that software centres show.
install(FILES ${DATA}/quomm3u.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME io.github.quomm3u.quomm3u.metainfo.xml)
