# Puts the page together (cmake -P): the compiled core (its glue, and its
# WebAssembly packed as text) and the page's style and scripts inside
# index.html, as one file that needs nothing beside it (zedul.html), and
# the folder for a web host (hosted/), whose page also names its manifest
# and whose service worker keeps it offline.
#   -DPAGE=web/page  -DCORE=zedul_core.js  -DWASM=zedul_core.wasm.b64  -DOUT=folder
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

string(REPLACE "<!--hosted-->\n" "" single "${page}")
file(WRITE ${OUT}/zedul.html "${single}")

string(REPLACE "<!--hosted-->" "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon.svg\" type=\"image/svg+xml\">" hosted "${page}")
file(WRITE ${OUT}/hosted/index.html "${hosted}")
string(SHA256 version "${hosted}")
string(SUBSTRING "${version}" 0 16 version)
file(READ ${PAGE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${OUT}/hosted/sw.js "${worker}")
file(COPY ${PAGE}/manifest.webmanifest ${PAGE}/icon.svg DESTINATION ${OUT}/hosted)
