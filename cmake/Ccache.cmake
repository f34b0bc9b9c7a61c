# Compiles through ccache when it is installed, so that a build of sources this machine has
# compiled before (in any clone, any build folder) takes them from the cache. The scripts set
# where the cache lives and how paths are compared (scripts/ccache-env); without ccache the
# compiler runs directly. QUOMM3U_CCACHE=OFF turns it off.
option(QUOMM3U_CCACHE "Compile through ccache when it is installed" ON)
if(QUOMM3U_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUOMM3U_CCACHE_PROGRAM ccache)
  if(QUOMM3U_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${QUOMM3U_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUOMM3U_CCACHE_PROGRAM})
  endif()
endif()
