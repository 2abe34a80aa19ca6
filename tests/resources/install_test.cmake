# Installs the build into an empty prefix and checks that a Linux desktop
# finds the program there: the binary, its menu entry, its icon in every
# size of the theme, its manual page and its copyright file.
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
set(icons "${PREFIX}/share/icons/hicolor")
set(manual "${PREFIX}/share/man/man1/devezar.1.gz")
foreach(path "${binary}" "${entry}" "${icons}/scalable/apps/devezar.svg" "${manual}"
             "${PREFIX}/share/doc/devezar/copyright")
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

# Each size of the theme: the PNG signature, then IHDR with that width and
# height, 8 bits, RGBA (colour type 6).
foreach(size 16 32 48 64 128)
  set(icon "${icons}/${size}x${size}/apps/devezar.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "not installed: ${icon}")
  endif()
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" digits)
  while(digits LESS 8)
    string(PREPEND side 0)
    math(EXPR digits "${digits} + 1")
  endwhile()
  file(READ "${icon}" header LIMIT 26 HEX)
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${side}${side}0806")
    message(FATAL_ERROR "the ${size} icon is no ${size} x ${size} RGBA PNG: ${header}")
  endif()
endforeach()
