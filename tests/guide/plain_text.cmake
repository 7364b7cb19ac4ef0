# The guide as it ships, LEGGIMI.txt: plain text with no mark of Markdown
# (no heading's "#", no list's "- ", no HTML comment, no backquote), and in
# the Windows build no line about Linux.
#
#   cmake -DGUIDE=path/LEGGIMI.txt -DWINDOWS=ON|OFF -P plain_text.cmake
file(STRINGS "${GUIDE}" lines ENCODING UTF-8)
if(NOT lines)
  message(FATAL_ERROR "${GUIDE}: empty or missing")
endif()
set(faults "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#|^ *- |<!--|-->|`|\\*\\*")
    string(APPEND faults "\n  Markdown: ${line}")
  endif()
  if(WINDOWS AND line MATCHES "Linux|Debian|Ubuntu|\\.deb|man hubra|~/")
    string(APPEND faults "\n  Linux: ${line}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${GUIDE}:${faults}")
endif()
