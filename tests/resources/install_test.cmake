# Installs the build into an empty prefix and checks that a Linux desktop
# finds the program there: the binary, its menu entry and its icon.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P install_test.cmake
cmake_minimum_required(VERSION 3.20)
foreach(variable BUILD_DIR PREFIX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(binary "${PREFIX}/bin/devezar")
set(entry "${PREFIX}/share/applications/devezar.desktop")
set(icon "${PREFIX}/share/icons/hicolor/32x32/apps/devezar.png")
foreach(path "${binary}" "${entry}" "${icon}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS "${entry}" lines)
list(GET lines 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "the menu entry opens with \"${group}\", not [Desktop Entry]")
endif()
foreach(key "Type=Application" "Name=devezar" "Exec=devezar" "Icon=devezar")
  if(NOT key IN_LIST lines)
    message(FATAL_ERROR "the menu entry lacks ${key}")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejects the menu entry")
  endif()
endif()

# PNG signature, then IHDR: width 32, height 32, 8 bits, RGBA (colour type 6).
file(READ "${icon}" header LIMIT 26 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d4948445200000020000000200806")
  message(FATAL_ERROR "the icon is no 32 x 32 RGBA PNG: ${header}")
endif()
