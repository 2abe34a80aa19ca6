# Compares the pictures the build rendered (RENDERED) with those in docs/
# (DOCS): every dialog-NNN.png of docs/screenshots and of its 2x/ (at scale
# factor 2) and docs/clock.png. On a difference it names the pictures and
# the commands that refresh them.
file(GLOB committed RELATIVE ${DOCS}/screenshots ${DOCS}/screenshots/dialog-*.png
     ${DOCS}/screenshots/2x/dialog-*.png)
set(stale "")
foreach(picture ${committed})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${RENDERED}/${picture} ${DOCS}/screenshots/${picture}
                  RESULT_VARIABLE different)
  if(different)
    list(APPEND stale screenshots/${picture})
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${RENDERED}/clock.png ${DOCS}/clock.png
                RESULT_VARIABLE different)
if(different)
  list(APPEND stale clock.png)
endif()
list(LENGTH committed count)
if(count EQUAL 0)
  message(FATAL_ERROR "no dialog pictures found in ${DOCS}/screenshots")
endif()
if(stale)
  string(REPLACE ";" " " stale "${stale}")
  message(FATAL_ERROR "docs/ pictures differ from what this build renders: ${stale}\n"
    "Refresh them from the project folder with:\n"
    "  ${REFRESH}/render_dialogs docs/screenshots && ${REFRESH}/render_dialogs --scale 2 docs/screenshots/2x"
    " && ${REFRESH}/render_clock docs/clock.png")
endif()
