# Fails when a text the sources pass to the translation system has no finished English
# translation in the .ts file: lupdate merges the sources into a copy of the .ts, which marks every
# new or changed text unfinished, and this script names each unfinished or empty one.
#   cmake -DLUPDATE=… -DSOURCES=src -DTS=quomm3u_en.ts -DWORK=folder -P translations_complete.cmake
foreach(variable LUPDATE SOURCES TS WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
set(merged "${WORK}/merged.ts")
file(COPY_FILE "${TS}" "${merged}")
execute_process(
  COMMAND "${LUPDATE}" -no-obsolete -locations none -source-language ja -target-language en
          "${SOURCES}" -ts "${merged}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status}):\n${output}${errors}")
endif()
# A call lupdate cannot read (a context or text that is not a literal) leaves its text out of
# the translation unseen; lupdate says so on its error output.
if(errors MATCHES "[Ww]arning|[Ee]rror|[Cc]annot")
  message(FATAL_ERROR "lupdate could not read every translatable text:\n${errors}")
endif()

file(READ "${merged}" ts)
# Semicolons and brackets in the texts would cut or join CMake's list items: set them aside.
string(REPLACE ";" "@semicolon@" ts "${ts}")
string(REPLACE "[" "@open@" ts "${ts}")
string(REPLACE "]" "@close@" ts "${ts}")
set(missing "")
set(count 0)
string(REGEX MATCHALL "<context>.*</context>" whole "${ts}")
string(REPLACE "</context>" "</context>;" contexts "${whole}")
foreach(context IN LISTS contexts)
  string(REGEX MATCH "<name>([^<]*)</name>" ignored "${context}")
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "</message>" "</message>;" messages "${context}")
  foreach(message IN LISTS messages)
    if(NOT message MATCHES "<source>([^<]*)</source>")
      continue()
    endif()
    set(source "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    if(message MATCHES "type=\"(unfinished|vanished|obsolete)\""
       OR message MATCHES "<translation */>|<translation[^>]*></translation>"
       OR message MATCHES "<numerusform */>|<numerusform[^>]*></numerusform>")
      string(APPEND missing "  ${name}: ${source}\n")
    endif()
  endforeach()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no translatable text found in ${SOURCES}")
endif()
if(missing)
  string(REPLACE "@semicolon@" ";" missing "${missing}")
  string(REPLACE "@open@" "[" missing "${missing}")
  string(REPLACE "@close@" "]" missing "${missing}")
  message(FATAL_ERROR
          "Texts without a finished English translation in ${TS} (run lupdate as the README "
          "says, then write their English):\n${missing}")
endif()
message(STATUS "${count} texts, each with its English translation")
