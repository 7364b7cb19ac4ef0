# The guide as it ships, LEGGIMI.txt: plain text with no mark of Markdown
# (no heading's "#", no list's "- ", no HTML comment, no backquote), no line
# wider than docs/guida.md (78 characters; a line with an address is
# as long as the address needs), nothing that only a checkout of the
# sources can do, its first line the suite's name and version, and in the
# Windows build no line about Linux.
#
#   cmake -DGUIDE=path/LEGGIMI.txt -DVERSION=1.0.0 -DWINDOWS=ON|OFF -P plain_text.cmake
cmake_minimum_required(VERSION 3.25)
set(width 78)
file(STRINGS "${GUIDE}" lines ENCODING UTF-8)
if(NOT lines)
  message(FATAL_ERROR "${GUIDE}: empty or missing")
endif()
set(faults "")
list(GET lines 0 first)
if(NOT first MATCHES "^Ze\\.D\\.U\\.L\\. ${VERSION}( |$)")
  string(APPEND faults "\n  first line, not 'Ze.D.U.L. ${VERSION}': ${first}")
endif()
# The characters of a line are its bytes but those that continue a
# character of UTF-8 (0x80 to 0xBF).
string(ASCII 128 continued_first)
string(ASCII 191 continued_last)
foreach(line IN LISTS lines)
  if(line MATCHES "^#|^ *- |<!--|-->|`|\\*\\*")
    string(APPEND faults "\n  Markdown: ${line}")
  endif()
  if(line MATCHES "tools/|cmake |build/")
    string(APPEND faults "\n  sources: ${line}")
  endif()
  # A semicolon of the text stands escaped in the list.
  string(REPLACE "\\;" ";" characters "${line}")
  string(REGEX REPLACE "[${continued_first}-${continued_last}]" "" characters "${characters}")
  string(LENGTH "${characters}" length)
  if(length GREATER width AND NOT line MATCHES "://")
    string(APPEND faults "\n  ${length} characters, more than ${width}: ${line}")
  endif()
  if(WINDOWS AND line MATCHES "Linux|Debian|Ubuntu|\\.deb|man hubra|~/|/usr/")
    string(APPEND faults "\n  Linux: ${line}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${GUIDE}:${faults}")
endif()
