# Puts the page together (cmake -P): the compiled core (its glue, and its
# WebAssembly packed as text) and the page's style and scripts inside
# index.html, as one file that needs nothing beside it (zedul.html), and
# the folder for a web host (hosted/), whose page also names its manifest
# and its icons and whose service worker keeps it offline.
# Its information section (<!--informazioni-->) says the version, the
# project's address, the licence and the notices of the code compiled into
# it, as INFO gives them (web/CMakeLists.txt).
#   -DPAGE=web/page  -DCORE=zedul_core.js  -DWASM=zedul_core.wasm.b64  -DINFO=info.cmake  -DOUT=folder
include(${INFO})

# Text as HTML: the characters that would be read as marks.
function(zedul_html text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# An address as a link: a URL as it is, an e-mail address with mailto:.
function(zedul_link address out)
  zedul_html("${address}" shown)
  if(address MATCHES "^[^:/ ]+@[^ ]+$")
    set(target "mailto:${shown}")
  else()
    set(target "${shown}")
  endif()
  set(${out} "<a href=\"${target}\" rel=\"noopener\">${shown}</a>" PARENT_SCOPE)
endfunction()

zedul_html("${PAGE_VERSION}" version_shown)
set(info "<p id=\"versione\">Versione ${version_shown}")
if(LOCAL_BUILD)
  string(APPEND info " (compilazione locale, non una versione pubblicata)")
endif()
string(APPEND info ".</p>\n")
if(NOT HOMEPAGE STREQUAL "")
  zedul_link("${HOMEPAGE}" link)
  string(APPEND info "<p>Sito del progetto: ${link}</p>\n")
endif()
if(NOT BUGS STREQUAL "")
  zedul_link("${BUGS}" link)
  string(APPEND info "<p>Segnalazioni di errori: ${link}</p>\n")
endif()
file(READ ${LICENSE} license)
file(READ ${NOTICES} notices)
zedul_html("${license}" license)
zedul_html("${notices}" notices)
# A plain text as paragraphs that reflow to a phone's width: the lines of
# a paragraph (up to a blank line) joined, a "== " paragraph a heading.
function(zedul_paragraphs text out)
  string(STRIP "${text}" text)
  string(REPLACE "\r" "" text "${text}")
  string(ASCII 1 part)
  string(REGEX REPLACE "\n[ \t]*\n[ \t\n]*" "${part}" text "${text}")
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " text "${text}")
  string(REPLACE "${part}" "</p>\n<p>" text "${text}")
  set(text "<p>${text}</p>")
  string(REGEX REPLACE "<p>== ([^<]*)</p>" "<h3>\\1</h3>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
zedul_paragraphs("${license}" license)
zedul_paragraphs("${notices}" notices)
string(APPEND info "<h2>Licenza</h2>\n<p>Ze.D.U.L. è distribuito con la licenza MIT:</p>\n<div id=\"licenza\" class=\"testo\">${license}</div>\n")
string(APPEND info "<h2>Codice di terzi</h2>\n<div id=\"terzi\" class=\"testo\">${notices}</div>\n")
file(READ ${PAGE}/index.html page)
file(READ ${PAGE}/style.css style)
file(READ ${PAGE}/load.js load)
file(READ ${PAGE}/app.js app)
file(READ ${CORE} core)
file(READ ${WASM} wasm)
# The scripts go inside <script>: a closing tag in them would end it early.
foreach(script core load app)
  string(FIND "${${script}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${script} holds a closing script tag")
  endif()
endforeach()
string(REPLACE "/*style*/" "${style}" page "${page}")
string(REPLACE "/*wasm*/" "${wasm}" page "${page}")
string(REPLACE "/*load*/" "${load}" page "${page}")
string(REPLACE "/*core*/" "${core}" page "${page}")
string(REPLACE "/*app*/" "${app}" page "${page}")
string(REPLACE "<!--informazioni-->" "${info}" page "${page}")

string(REPLACE "<!--hosted-->\n" "" single "${page}")
file(WRITE ${OUT}/zedul.html "${single}")

string(REPLACE "<!--hosted-->" "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon.svg\" type=\"image/svg+xml\">\n<link rel=\"apple-touch-icon\" href=\"apple-touch-icon.png\">" hosted "${page}")
file(WRITE ${OUT}/hosted/index.html "${hosted}")
string(SHA256 version "${hosted}")
string(SUBSTRING "${version}" 0 16 version)
file(READ ${PAGE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${OUT}/hosted/sw.js "${worker}")
# The icons are the hosted page's alone: the single file names none and
# keeps its weight.
file(COPY ${PAGE}/manifest.webmanifest ${PAGE}/icon.svg ${PAGE}/icon-192.png ${PAGE}/icon-512.png
  ${PAGE}/apple-touch-icon.png DESTINATION ${OUT}/hosted)
