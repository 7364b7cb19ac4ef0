# What goes out to the game masters: the short Italian guide, the licence,
# the changelog and the manual pages beside the programs, the page for
# phones and tablets (when ZEDUL_WEB_PAGE names the folder that web/build
# made), and what the packages need: CPack's zip of the Windows programs,
# and the control file, changelog and copyright file of the Debian package,
# which `bash tools/package` makes with dpkg's tools from `cmake --install`.
# The maintainer, the project's address and the version that the packages
# name are set in CMakeLists.txt (ZEDUL_MAINTAINER, ZEDUL_HOMEPAGE,
# ZEDUL_BUGS, ZEDUL_VERSION).
set(ZEDUL_WEB_PAGE "" CACHE PATH "The page built by web/build (its build/web/page), to ship beside the programs")

# The guide is the part of docs/guida.md between the marks <!-- guida -->
# and <!-- /guida -->: one text, read on the project's site and shipped as
# LEGGIMI.txt.
set(guide_source ${CMAKE_SOURCE_DIR}/docs/guida.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide_source})
file(READ ${guide_source} guide_text)
string(FIND "${guide_text}" "<!-- guida -->\n" guide_begin)
string(FIND "${guide_text}" "<!-- /guida -->" guide_end)
if(guide_begin LESS 0 OR guide_end LESS guide_begin)
  message(FATAL_ERROR "docs/guida.md: the guide's marks <!-- guida --> and <!-- /guida --> are missing")
endif()
math(EXPR guide_begin "${guide_begin} + 15")
math(EXPR guide_length "${guide_end} - ${guide_begin}")
string(SUBSTRING "${guide_text}" ${guide_begin} ${guide_length} guide)
# Cuts every stretch from a mark <!-- NAME --> to its <!-- /NAME -->, the
# marks and the blanks before the first too. The marks stand inside the
# text, where Markdown takes them for nothing and keeps its lists whole:
# the first at the end of the line before the stretch, the second at the
# end of its last line (a whole list item: "...Invio). <!-- linux -->",
# "- Su Linux ... la f.<!-- /linux -->"), or on lines of their own between
# blocks.
function(zedul_guide_cut name)
  set(cut_open "<!-- ${name} -->")
  set(cut_close "<!-- /${name} -->")
  string(LENGTH "${cut_close}" cut_close_length)
  string(FIND "${guide}" "${cut_open}" cut_begin)
  while(cut_begin GREATER_EQUAL 0)
    string(SUBSTRING "${guide}" ${cut_begin} -1 rest)
    string(FIND "${rest}" "${cut_close}" cut_end)
    if(cut_end LESS 0)
      message(FATAL_ERROR "docs/guida.md: a <!-- ${name} --> of the guide has no <!-- /${name} -->")
    endif()
    string(SUBSTRING "${guide}" 0 ${cut_begin} before)
    string(REGEX REPLACE " +$" "" before "${before}")
    math(EXPR after_begin "${cut_end} + ${cut_close_length}")
    string(SUBSTRING "${rest}" ${after_begin} -1 after)
    set(guide "${before}${after}")
    string(FIND "${guide}" "${cut_open}" cut_begin)
  endwhile()
  set(guide "${guide}" PARENT_SCOPE)
endfunction()
# The table of contents, between <!-- indice --> and <!-- /indice -->, is
# for the page on the site. What only a checkout of the sources can do
# stands between <!-- sorgente --> and <!-- /sorgente -->: no package has
# it. The lines for Linux stand between <!-- linux --> and <!-- /linux -->:
# the zip for Windows leaves them out, the others keep them without the
# marks.
zedul_guide_cut(indice)
zedul_guide_cut(sorgente)
if(WIN32)
  zedul_guide_cut(linux)
else()
  string(REGEX REPLACE " *<!-- /?linux -->" "" guide "${guide}")
endif()
string(REGEX REPLACE "\n\n\n+" "\n\n" guide "${guide}")
# Plain text, with no marks of Markdown: a heading's "# " or "## " goes,
# a list's "- " becomes a bullet, and a backslash that Markdown would take
# for an escape, written twice, stands once ("%LOCALAPPDATA%\zedul\\.").
string(REGEX REPLACE "(^|\n)##? " "\\1" guide "${guide}")
string(REPLACE "\\\\" "\\" guide "${guide}")
string(REGEX REPLACE "(^|\n)- " "\\1• " guide "${guide}")
string(STRIP "${guide}" guide)
# Above it, the suite and its version; below, where the project is, when a
# release names it.
if(ZEDUL_MAINTAINER STREQUAL "")
  set(guide_version "Ze.D.U.L. ${ZEDUL_VERSION} (compilazione locale, non una versione pubblicata)")
else()
  set(guide_version "Ze.D.U.L. ${ZEDUL_VERSION}")
endif()
set(guide "${guide_version}\n\n${guide}")
if(NOT ZEDUL_HOMEPAGE STREQUAL "")
  string(APPEND guide "\n\nIl progetto:\n\n• Sito: ${ZEDUL_HOMEPAGE}\n• Segnalazioni di errori: ${ZEDUL_BUGS}")
elseif(NOT ZEDUL_BUGS STREQUAL "")
  string(APPEND guide "\n\nIl progetto:\n\n• Segnalazioni di errori: ${ZEDUL_BUGS}")
endif()
# On Windows with the line ends that Notepad writes.
if(WIN32)
  set(guide_newlines WIN32)
else()
  set(guide_newlines UNIX)
endif()
string(REPLACE "@" "@AT@" guide "${guide}\n")
set(AT "@")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/LEGGIMI.txt CONTENT "${guide}" @ONLY NEWLINE_STYLE ${guide_newlines})

# The maintainer of the Debian package, named in its control file and its
# changelog: that of the release, or for a local build a name and an
# address that say so (.invalid: a domain that never exists).
if(ZEDUL_MAINTAINER STREQUAL "")
  set(package_maintainer "Build locale <nessuno@build-locale.invalid>")
else()
  set(package_maintainer "${ZEDUL_MAINTAINER}")
endif()

# The releases, newest first, as CHANGELOG.md gives them: each a heading
# "## VERSION - YYYY-MM-DD" and a list of points. The newest must be the
# project's version, so that no package goes out with the changelog of
# another release.
set(changelog_md ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_md})
file(READ ${changelog_md} changelog_text)
string(REGEX MATCH "\n## ([0-9.]+) - [0-9-]+\n" newest "${changelog_text}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest entry is for version '${CMAKE_MATCH_1}', the project's version is ${PROJECT_VERSION}")
endif()

# A date "YYYY-MM-DD" as a Debian changelog writes it, "Tue, 22 Dec 2026
# 12:00:00 +0000" (the day of the week by Sakamoto's method).
function(zedul_debian_date iso out)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" valid "${iso}")
  if(NOT valid)
    message(FATAL_ERROR "CHANGELOG.md: '${iso}' is not a date YYYY-MM-DD")
  endif()
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  set(shifts 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET shifts ${i} shift)
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${shift} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day)
  list(GET months ${i} month)
  set(${out} "${day}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# CHANGELOG.md in Debian's changelog format: an entry per release, its
# points as "  * ", their following lines indented to match.
set(debian_changelog "")
set(entry_open OFF)
string(REPLACE ";" "<semicolon>" changelog_lines "${changelog_text}")
string(REPLACE "\n" ";" changelog_lines "${changelog_lines}")
# The newest entry is that of this build: for a local one its version says
# so, and its first point.
set(newest_entry ON)
foreach(line IN LISTS changelog_lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(line MATCHES "^## ([0-9.]+) - ([0-9-]+)$")
    set(version ${CMAKE_MATCH_1})
    zedul_debian_date(${CMAKE_MATCH_2} date)
    if(entry_open)
      string(APPEND debian_changelog "\n -- ${package_maintainer}  ${entry_date}\n\n")
    endif()
    if(newest_entry)
      set(version ${ZEDUL_VERSION})
    endif()
    string(APPEND debian_changelog "zedul (${version}) stable; urgency=medium\n\n")
    if(newest_entry AND ZEDUL_MAINTAINER STREQUAL "")
      string(APPEND debian_changelog "  * Compilazione locale, non una versione pubblicata.\n")
    endif()
    set(newest_entry OFF)
    set(entry_open ON)
    set(entry_date "${date}")
  elseif(entry_open AND line MATCHES "^- (.*)$")
    string(APPEND debian_changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(entry_open AND line MATCHES "^  (.*)$")
    string(APPEND debian_changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND debian_changelog "\n -- ${package_maintainer}  ${entry_date}\n")

set(CPACK_PACKAGE_NAME zedul)
set(CPACK_PACKAGE_VENDOR "Ze.D.U.L.")
set(CPACK_PACKAGE_VERSION ${ZEDUL_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

# A text file of the sources as it ships, with the line ends of the
# system's text files: on Windows those that Notepad writes.
function(zedul_text_file from to)
  file(READ ${from} text)
  string(REPLACE "@" "@AT@" text "${text}")
  set(AT "@")
  file(CONFIGURE OUTPUT ${to} CONTENT "${text}" @ONLY NEWLINE_STYLE ${guide_newlines})
endfunction()

if(WIN32)
  # The zip: the programs, the guide, the licence, the changelog and the
  # notices of what the programs link (the MinGW-w64 runtime, winpthreads,
  # libgcc and libstdc++), all as text files of Windows; and the page.
  set(notices ${CMAKE_SOURCE_DIR}/notices/windows.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notices})
  zedul_text_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.txt)
  zedul_text_file(${changelog_md} ${CMAKE_BINARY_DIR}/zip/CHANGELOG.txt)
  zedul_text_file(${notices} ${CMAKE_BINARY_DIR}/zip/LICENZE-TERZE-PARTI.txt)
  install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt ${CMAKE_BINARY_DIR}/zip/LICENSE.txt
          ${CMAKE_BINARY_DIR}/zip/CHANGELOG.txt ${CMAKE_BINARY_DIR}/zip/LICENZE-TERZE-PARTI.txt DESTINATION .)
  if(ZEDUL_WEB_PAGE)
    install(FILES ${ZEDUL_WEB_PAGE}/zedul.html DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zedul-${ZEDUL_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# The manual pages, one per program in section 1, with the version in
# their footer and, when a release names it, where to report faults
# (cmake/man.cmake); compressed as Debian ships them (gzip -n: no name or
# time inside, the same bytes every build). What they take from this build
# is written to a file that changes only when it does.
set(man_settings ${CMAKE_BINARY_DIR}/man/settings.cmake)
file(CONFIGURE OUTPUT ${man_settings} CONTENT
  "set(VERSION [==[${ZEDUL_VERSION}]==])\nset(HOMEPAGE [==[${ZEDUL_HOMEPAGE}]==])\nset(BUGS [==[${ZEDUL_BUGS}]==])\n")
set(man_pages "")
foreach(program IN LISTS ZEDUL_PROGRAMS)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${man_settings} -DIN=${CMAKE_SOURCE_DIR}/man/${program}.1 -DOUT=${page}
      -P ${CMAKE_SOURCE_DIR}/cmake/man.cmake
    COMMAND gzip -9nf ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_SOURCE_DIR}/cmake/man.cmake ${man_settings} VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()

# The Debian package's own files: its changelog, compressed likewise; its
# copyright file in Debian's machine-readable format, with the text of
# LICENSE; the source of its control file, which dpkg-gencontrol completes
# with the dependencies and the installed size.
# A file written at configure time is rewritten only when its text changes,
# so that what is made from it is made again exactly then.
function(zedul_write path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

set(debian ${CMAKE_BINARY_DIR}/debian)
zedul_write(${debian}/changelog "${debian_changelog}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${debian}/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${debian}/changelog VERBATIM)
add_custom_target(documentation ALL DEPENDS ${man_pages} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) ([^\n]*)\n\n" "" license_terms "${license_text}")
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holder "${ZEDUL_COPYRIGHT}")
string(STRIP "${license_terms}" license_terms)
string(REGEX REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REGEX REPLACE "\n" "\n " license_terms "${license_terms}")
# Upstream-Contact and Source when a release names them; a local build has
# no address to give.
set(upstream "")
set(contacts "")
if(NOT ZEDUL_MAINTAINER STREQUAL "")
  list(APPEND contacts "${ZEDUL_MAINTAINER}")
endif()
if(NOT ZEDUL_BUGS STREQUAL "")
  list(APPEND contacts "${ZEDUL_BUGS}")
endif()
list(REMOVE_DUPLICATES contacts)
if(contacts)
  list(JOIN contacts "\n " contacts)
  string(APPEND upstream "Upstream-Contact: ${contacts}\n")
endif()
if(NOT ZEDUL_HOMEPAGE STREQUAL "")
  string(APPEND upstream "Source: ${ZEDUL_HOMEPAGE}\n")
  set(homepage_field "Homepage: ${ZEDUL_HOMEPAGE}\n")
else()
  set(homepage_field "")
endif()
# After the suite's own stanza, one for each body of code of others that
# the package holds compiled in (notices/debian-copyright): libstdc++ and
# libgcc in the programs; emscripten's runtime, musl, libc++ and libc++abi
# in the page. Their Files name that code where the build takes it from,
# as Debian's gcc and emscripten install it; each Comment says where it
# is in the package. Last, the MIT licence's text, from LICENSE.
set(others ${CMAKE_SOURCE_DIR}/notices/debian-copyright)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${others})
file(READ ${others} others_text)
string(STRIP "${others_text}" others_text)
zedul_write(${CMAKE_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Ze.D.U.L.
${upstream}Comment:
 Dopo la sezione di Ze.D.U.L., una per ogni codice di altri che il
 pacchetto contiene compilato: nei programmi, libstdc++ e libgcc di GCC;
 nella pagina in /usr/share/zedul, il codice di supporto di emscripten,
 musl, libc++ e libc++abi. Files dice da dove la compilazione lo prende (i
 file dei pacchetti gcc ed emscripten di Debian), Comment dove sta nel
 pacchetto. Gli avvisi del codice della pagina sono anche nella sua
 sezione Informazioni.

Files: *
Copyright: ${copyright_holder}
License: Expat

${others_text}

License: Expat
 ${license_terms}
")

zedul_write(${debian}/control
"Source: zedul
Section: games
Priority: optional
Maintainer: ${package_maintainer}
Rules-Requires-Root: no
Standards-Version: 4.6.2
${homepage_field}
Package: zedul
Architecture: any
Depends: \${shlibs:Depends}
Description: programmi di supporto per il Master: dadi percentuali e tabelle
 Per il Master del gioco di ruolo Ze.D.U.L.: il menu hubra avvia i programmi
 che tirano i dadi percentuali e consultano le tabelle del gioco (attacchi,
 critici, fallimenti, incantesimi e tiri resistenza). Tutti sono in
 /usr/games e hanno la loro pagina di manuale (man hubra); la guida è in
 /usr/share/doc/zedul/LEGGIMI.txt. La pagina per telefoni e tablet, che fa
 le stesse consultazioni, è in /usr/share/zedul/zedul.html, con la cartella
 per un sito, /usr/share/zedul/zedul-web.
")

install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION share/doc/zedul)
install(FILES ${man_pages} DESTINATION share/man/man1)
if(ZEDUL_WEB_PAGE)
  install(FILES ${ZEDUL_WEB_PAGE}/zedul.html DESTINATION share/zedul)
  install(DIRECTORY ${ZEDUL_WEB_PAGE}/hosted/ DESTINATION share/zedul/zedul-web)
endif()
