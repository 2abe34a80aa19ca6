# One test program as both builds make it: the native one, and the Windows
# one, whose programs ctest runs under Wine and lists only when it starts
# (so that a build does not start Wine).
#   devezar_add_tests(<program> SOURCES <files...> LINK <libraries...>
#                     [PROPERTIES <test properties...>])
# Each test folder lists its programs once, with these calls; the Windows
# build (tests/windows) takes in the same folders, and a folder says beside
# each `if(NOT WIN32)` why a test stays out of that build.
function(devezar_add_tests program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;PROPERTIES")
  add_executable(${program} ${arg_SOURCES})
  target_link_libraries(${program} PRIVATE ${arg_LINK} ${DEVEZAR_GTEST_MAIN})
  target_compile_options(${program} PRIVATE ${DEVEZAR_STRICT_WARNINGS})
  set(discovery "")
  if(WIN32)
    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  endif()
  if(arg_PROPERTIES)
    gtest_discover_tests(${program} ${discovery} PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${program} ${discovery})
  endif()
endfunction()
