# QUOMM3U_SANITIZE builds everything (the program, libvbmp3.so, the tests) with the given
# sanitizers, for example "address,undefined" or "thread". Undefined behaviour stops the program
# at the first report, so that a test cannot pass over it.
set(QUOMM3U_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(QUOMM3U_SANITIZE)
  add_compile_options(-fsanitize=${QUOMM3U_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUOMM3U_SANITIZE})
  if(QUOMM3U_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
