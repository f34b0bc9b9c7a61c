# QUOMM3U_SANITIZE builds everything (the program, libvbmp3.so, the tests) with the given
# sanitizers, for example "address,undefined" or "thread". Undefined behaviour stops the program
# at the first report, so that a test cannot pass over it.
set(QUOMM3U_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
# The sanitizer builds are optimised lightly and keep line tables only (after the build type's
# flags, so these win): a report still names every frame's file and line, and the build takes a
# fraction of the time that full optimisation and debug information take under the sanitizers.
if(QUOMM3U_SANITIZE)
  add_compile_options(-fsanitize=${QUOMM3U_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=${QUOMM3U_SANITIZE})
  if(QUOMM3U_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
