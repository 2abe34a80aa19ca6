# The manual page's date: the newest changelog entry's, whatever day the
# build runs, with the day and month as two digits.
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P changelog_date_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/packaging/changelog_date.cmake)

# "entry's date&older entry's date|the date", newest first
set(cases
  "Wed, 23 Dec 2026 12:00:00 +0000|2026-12-23"
  "Mon, 5 Jan 2027 09:30:00 +0100&Wed, 23 Dec 2026 12:00:00 +0000|2027-01-05"
  "Fri, 01 Oct 2027 23:59:59 -0700|2027-10-01")
foreach(case ${cases})
  string(REPLACE "|" "&" parts "${case}")
  string(REPLACE "&" ";" parts "${parts}")
  list(GET parts -1 wanted)
  list(REMOVE_AT parts -1)
  set(text "")
  set(version 9)
  foreach(date ${parts})
    string(APPEND text "devezar (0.${version}) unstable; urgency=medium\n\n  * A change.\n\n")
    string(APPEND text " -- The devezar developers <devezar@example.org>  ${date}\n\n")
    math(EXPR version "${version} - 1")
  endforeach()
  file(WRITE ${WORK}/changelog "${text}")
  devezar_changelog_date(${WORK}/changelog date)
  if(NOT date STREQUAL wanted)
    message(FATAL_ERROR "entries ${parts}: the date is ${date}, not ${wanted}")
  endif()
endforeach()

# The page that the build made carries the date of the project's changelog.
devezar_changelog_date(${SOURCE}/packaging/changelog.in wanted)
file(STRINGS ${MANUAL} heading REGEX "^\\.TH ")
if(NOT heading MATCHES "\"${wanted}\"")
  message(FATAL_ERROR "the manual page's heading ${heading} has not the changelog's date ${wanted}")
endif()
