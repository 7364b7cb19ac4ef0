# Writes a manual page as it ships (cmake -P): the version of the build in
# its footer, the .TH line's fourth field ("Ze.D.U.L." becomes "Ze.D.U.L.
# 1.0.0"), and when the build names where to report faults, a section
# SEGNALAZIONI before VEDERE ANCHE.
#   -DSETTINGS=settings.cmake (VERSION, HOMEPAGE, BUGS)  -DIN=man/NAME.1  -DOUT=NAME.1
cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})
file(READ ${IN} page)
string(REGEX MATCH "(^|\n)\\.TH [^ ]+ [0-9]+ [^ ]+ Ze\\.D\\.U\\.L\\. " th "${page}")
if(NOT th)
  message(FATAL_ERROR "${IN}: no line .TH NAME SECTION DATE Ze.D.U.L. MANUAL")
endif()
string(REGEX REPLACE "Ze\\.D\\.U\\.L\\. $" "\"Ze.D.U.L. ${VERSION}\" " dated "${th}")
string(REPLACE "${th}" "${dated}" page "${page}")
if(NOT BUGS STREQUAL "")
  # man's escapes: a backslash is \e, a hyphen in an address \-, and
  # \% in front: an address is never hyphenated at a line's end.
  foreach(text BUGS HOMEPAGE)
    string(REPLACE "\\" "\\e" ${text} "${${text}}")
    string(REPLACE "-" "\\-" ${text} "${${text}}")
    if(NOT ${text} STREQUAL "")
      set(${text} "\\%${${text}}")
    endif()
  endforeach()
  set(section ".SH SEGNALAZIONI\nGli errori dei programmi si segnalano a:\n.br\n${BUGS}\n")
  if(NOT HOMEPAGE STREQUAL "" AND NOT HOMEPAGE STREQUAL BUGS)
    string(APPEND section ".PP\nIl sito del progetto:\n.br\n${HOMEPAGE}\n")
  endif()
  string(FIND "${page}" "\n.SH VEDERE ANCHE\n" see_also)
  if(see_also LESS 0)
    string(APPEND page "${section}")
  else()
    math(EXPR see_also "${see_also} + 1")
    string(SUBSTRING "${page}" 0 ${see_also} before)
    string(SUBSTRING "${page}" ${see_also} -1 after)
    set(page "${before}${section}${after}")
  endif()
endif()
file(WRITE ${OUT} "${page}")
