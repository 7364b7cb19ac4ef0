# What goes out to the game masters: the short Italian guide beside the
# programs, and the packages that `bash tools/package` makes with CPack
# (a zip of the Windows programs, a Debian package of the Linux ones).

# The guide is the part of README.md between the markers <!-- guida --> and
# <!-- /guida -->: one text, read on GitHub and shipped as LEGGIMI.txt.
set(readme ${CMAKE_SOURCE_DIR}/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
file(READ ${readme} readme_text)
string(FIND "${readme_text}" "<!-- guida -->" guide_begin)
string(FIND "${readme_text}" "<!-- /guida -->" guide_end)
if(guide_begin LESS 0 OR guide_end LESS guide_begin)
  message(FATAL_ERROR "README.md: the guide's markers <!-- guida --> and <!-- /guida --> are missing")
endif()
math(EXPR guide_begin "${guide_begin} + 14")
math(EXPR guide_length "${guide_end} - ${guide_begin}")
string(SUBSTRING "${readme_text}" ${guide_begin} ${guide_length} guide)
string(STRIP "${guide}" guide)
# On Windows with the line ends that Notepad writes.
if(WIN32)
  set(guide_newlines WIN32)
else()
  set(guide_newlines UNIX)
endif()
string(REPLACE "@" "@AT@" guide "${guide}\n")
set(AT "@")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/LEGGIMI.txt CONTENT "${guide}" @ONLY NEWLINE_STYLE ${guide_newlines})

set(CPACK_PACKAGE_NAME zedul)
set(CPACK_PACKAGE_VENDOR "Ze.D.U.L.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Programmi di supporto per il Master di Ze.D.U.L.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

if(WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zedul-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt DESTINATION share/doc/zedul)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(ZEDUL_MAINTAINER "Ze.D.U.L. <zedul@invalid>" CACHE STRING "Maintainer named in the Debian package")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEDUL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Il menu hubra avvia i programmi che tirano i dadi percentuali e consultano\n"
      "le tabelle del gioco: attacchi, critici, fallimenti, incantesimi e\n"
      "tiri resistenza. Guida in /usr/share/doc/zedul/LEGGIMI.txt.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  # The programs need only the C library; dpkg-shlibdeps names its version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
