# Install rules for a Debian game and the .deb CPack makes from them (scripts/package).
#
#   PREFIX/games/skyfront                       the runner
#   PREFIX/lib/skyfront/jni/libskyfront.so      the library TV and JVM hosts load by path; in a
#                                               folder of its own, so no ldconfig run is needed
#   PREFIX/share/games/skyfront/                the assets (the runner finds them from its own
#                                               location: <exe dir>/../share/games/skyfront)
#   PREFIX/share/applications, icons/hicolor, metainfo, man/man6, doc/skyfront
set(SKYFRONT_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(SKYFRONT_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(SKYFRONT_ICON_SIZES 16 22 24 32 48 64 128 256)

if(TARGET skyfront)
  install(TARGETS skyfront RUNTIME DESTINATION games)
endif()
if(TARGET skyfront_lib) # absent from a build without a JDK
  install(TARGETS skyfront_lib LIBRARY DESTINATION lib/skyfront/jni)
endif()
# The font's licence goes into the copyright file, where Debian looks for it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/games/skyfront
  PATTERN "*.LICENSE.txt" EXCLUDE)

install(FILES ${SKYFRONT_PACKAGING}/skyfront.desktop DESTINATION share/applications)
foreach(size ${SKYFRONT_ICON_SIZES})
  install(FILES ${SKYFRONT_PACKAGING}/icons/${size}x${size}/apps/skyfront.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
configure_file(${SKYFRONT_PACKAGING}/org.skyfront.skyfront.metainfo.xml
               ${SKYFRONT_PACKAGING_OUT}/org.skyfront.skyfront.metainfo.xml @ONLY)
install(FILES ${SKYFRONT_PACKAGING_OUT}/org.skyfront.skyfront.metainfo.xml DESTINATION share/metainfo)

# The copyright file: the game's own stanza, then the bundled font's stanzas from its
# licence file (already in the machine-readable format; its header is dropped).
file(READ ${SKYFRONT_PACKAGING}/copyright.in _copyright)
file(READ ${CMAKE_SOURCE_DIR}/assets/fonts/helvetica.LICENSE.txt _font_licence)
string(FIND "${_font_licence}" "\nFiles:" _at)
if(_at LESS 0)
  message(FATAL_ERROR "assets/fonts/helvetica.LICENSE.txt has no 'Files:' stanza")
endif()
math(EXPR _at "${_at} + 1")
string(SUBSTRING "${_font_licence}" ${_at} -1 _font_stanzas)
string(REGEX REPLACE "^Files: [^\n]*" "Files: usr/share/games/skyfront/fonts/*" _font_stanzas "${_font_stanzas}")
file(WRITE ${SKYFRONT_PACKAGING_OUT}/copyright.new "${_copyright}${_font_stanzas}")
configure_file(${SKYFRONT_PACKAGING_OUT}/copyright.new ${SKYFRONT_PACKAGING_OUT}/copyright COPYONLY)
install(FILES ${SKYFRONT_PACKAGING_OUT}/copyright DESTINATION share/doc/skyfront)

# The manual page and the changelog, compressed as Debian wants them (no name or time in
# the gzip header, so the package is reproducible).
find_program(SKYFRONT_GZIP gzip REQUIRED)
set(_compressed "")
foreach(doc skyfront.6 changelog)
  configure_file(${SKYFRONT_PACKAGING}/${doc} ${SKYFRONT_PACKAGING_OUT}/${doc} @ONLY)
  add_custom_command(OUTPUT ${SKYFRONT_PACKAGING_OUT}/${doc}.gz
    COMMAND ${SKYFRONT_GZIP} -9nkf ${SKYFRONT_PACKAGING_OUT}/${doc}
    DEPENDS ${SKYFRONT_PACKAGING_OUT}/${doc} VERBATIM)
  list(APPEND _compressed ${SKYFRONT_PACKAGING_OUT}/${doc}.gz)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${_compressed})
install(FILES ${SKYFRONT_PACKAGING_OUT}/skyfront.6.gz DESTINATION share/man/man6)
install(FILES ${SKYFRONT_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/skyfront)

# ---------------- the .deb ----------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyfront)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Skyfront developers <maintainers@skyfront.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vertically scrolling shoot-'em-up for the TV remote")
# The extended description, in lines short enough for an 80-column terminal.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Fly one of three planes through nine stages of scripted waves: planes,"
  "tanks, boats, a warship and eight bosses on a countdown. Drop bombs, fire"
  "a charge shot, raise armour and call in wingmen; spend the coins you win"
  "on upgrades, flip a card for a prize and collect the daily reward."
  "It plays with a TV remote, the keyboard, a gamepad or the mouse.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://skyfront.org/)
# dpkg-shlibdeps reads the ELF files and names Debian's runtime packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2_mixer is opened at run time (when the sound device opens), so the ELF files do not
# name it: the package asks for it itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
