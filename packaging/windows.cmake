# The Windows release: devezar.exe with a short text file and the licences,
# as a zip (cpack -G ZIP in the build folder makes devezar-<version>-win64.zip;
# tools/windows_release.sh makes the whole release with one command).
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
configure_file(${DEVEZAR_FREETYPE_SOURCE}/docs/FTL.TXT ${CMAKE_BINARY_DIR}/FREETYPE-LICENSE.txt COPYONLY)
set(mingw_licenses /usr/share/doc/mingw-w64-x86-64-dev/copyright CACHE FILEPATH
  "The licences of the MinGW-w64 runtime that the program links statically")
set(windows_texts ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt ${CMAKE_BINARY_DIR}/FREETYPE-LICENSE.txt)
if(EXISTS ${mingw_licenses})
  configure_file(${mingw_licenses} ${CMAKE_BINARY_DIR}/MINGW-W64-LICENSES.txt COPYONLY)
  list(APPEND windows_texts ${CMAKE_BINARY_DIR}/MINGW-W64-LICENSES.txt)
endif()

install(TARGETS devezar RUNTIME DESTINATION .)
install(FILES ${windows_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME devezar)
set(CPACK_PACKAGE_VENDOR "the devezar authors")
set(CPACK_PACKAGE_FILE_NAME devezar-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# devezar.exe is stripped by its link (a Release build) before the MS-DOS
# launcher is placed in front; stripping it again here would drop the
# launcher.
set(CPACK_STRIP_FILES OFF)
include(CPack)
