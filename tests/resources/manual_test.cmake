# The manual page as man renders it: no warning from man or groff, a NAME
# line that lexgrog reads for the whatis database, and every option that
# --help lists described on it.
#   cmake -DMANUAL=<devezar.1> -DBINARY=<devezar> -DMAN=<man> -DLEXGROG=<lexgrog> -P manual_test.cmake
cmake_minimum_required(VERSION 3.20)
#   (MAN and LEXGROG name the programs of man-db)
foreach(variable MANUAL BINARY MAN LEXGROG)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

foreach(width 80 60)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=${width} ${MAN} --warnings -l "${MANUAL}"
    OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l at ${width} columns: ${result} ${warnings}")
  endif()
endforeach()

execute_process(COMMAND ${LEXGROG} "${MANUAL}" OUTPUT_VARIABLE whatis RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT whatis MATCHES "\"devezar - [a-z]")
  message(FATAL_ERROR "lexgrog finds no NAME line: ${whatis}")
endif()

execute_process(COMMAND "${BINARY}" --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "devezar --help failed: ${result}")
endif()
file(READ "${MANUAL}" page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX MATCHALL "  --[a-z-]+" options "${usage}")
foreach(option ${options})
  string(STRIP "${option}" option)
  # The option as the heading of its paragraph: .B, .BR or .BI, then the
  # option as a whole word.
  string(REGEX MATCH "\n\\.B[IR]? ${option}[ \n]" described "${page}")
  if(NOT described)
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()
