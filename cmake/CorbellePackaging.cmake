# What a system installation carries beside the programs, and the Debian package of it
# (`make package`: CPack's DEB generator on the Release build).
#
# The programs' folders install their binaries and call corbelle_install_man_page for their manual
# pages; corbelle_package(), called once at the end of the top-level CMakeLists.txt, installs the
# desktop integration and the package's documents and sets up CPack.
include(GNUInstallDirs)

set(CORBELLE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The package's revision of this version: changelog.Debian names both.
set(CORBELLE_DEBIAN_REVISION 1)
set(CORBELLE_MAINTAINER "Corbelle maintainers <maintainers@corbelle.example.org>")
# The component id of the AppStream metadata: the site's name reversed.
set(CORBELLE_APP_ID org.example.corbelle)

# Debian wants manual pages compressed with gzip -9n (no name or time in the header, so the same
# page always gives the same bytes).
function(corbelle_gzip source output)
  get_filename_component(name ${output} NAME_WLE)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gzip
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND gzip -9nf ${plain}
    COMMAND ${CMAKE_COMMAND} -E rename ${plain}.gz ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# corbelle_install_man_page(page.1): the page beside the calling CMakeLists.txt, compressed, into
# section 1.
function(corbelle_install_man_page page)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  corbelle_gzip(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${output})
  string(MAKE_C_IDENTIFIER ${page} target)
  add_custom_target(man_${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The icon in the hicolor theme's usual sizes, rendered from the SVG by rsvg-convert: the renderer
# the desktops' own icon loaders use, and needed only by the package's build, where QSvgRenderer
# would make the program's build need Qt's SVG module as well.
function(corbelle_install_png_icons svg)
  find_program(CORBELLE_RSVG_CONVERT rsvg-convert)
  if(NOT CORBELLE_RSVG_CONVERT)
    message(STATUS "rsvg-convert not found: the icon is installed as SVG only (librsvg2-bin)")
    return()
  endif()
  set(pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/corbelle.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CORBELLE_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_target(corbelle_icons ALL DEPENDS ${pngs})
endfunction()

# Stops the configuration when the changelog's newest entry or the metadata's newest release is
# not this version, so that a new version cannot ship with the old one's notes.
function(corbelle_check_release_notes metainfo)
  set(version ${PROJECT_VERSION})
  file(STRINGS ${CORBELLE_PACKAGING_DIR}/changelog first LIMIT_COUNT 1)
  if(NOT first MATCHES "^corbelle \\(${version}-${CORBELLE_DEBIAN_REVISION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${first}\", "
      "not an entry for ${version}-${CORBELLE_DEBIAN_REVISION}")
  endif()
  file(READ ${metainfo} text)
  if(NOT text MATCHES "<releases>[ \t\r\n]*<release version=\"${version}\"")
    message(FATAL_ERROR "${metainfo}: the first release is not ${version}")
  endif()
endfunction()

# The metadata names the screenshot's size, read from the PNG's header (width and height are
# the big-endian words at bytes 16 and 20).
function(corbelle_png_size png out_width out_height)
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING ${header} 32 8 width)
  string(SUBSTRING ${header} 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(${out_width} ${width} PARENT_SCOPE)
  set(${out_height} ${height} PARENT_SCOPE)
endfunction()

function(corbelle_install_desktop_data)
  set(screenshot ${CORBELLE_PACKAGING_DIR}/screenshots/main-window.png)
  corbelle_png_size(${screenshot} CORBELLE_SCREENSHOT_WIDTH CORBELLE_SCREENSHOT_HEIGHT)
  set(metainfo ${PROJECT_BINARY_DIR}/${CORBELLE_APP_ID}.metainfo.xml)
  configure_file(${CORBELLE_PACKAGING_DIR}/${CORBELLE_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)
  corbelle_check_release_notes(${metainfo})
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  corbelle_install_png_icons(${PROJECT_SOURCE_DIR}/src/app/resources/corbelle.svg)

  set(doc ${CMAKE_INSTALL_DATADIR}/doc/corbelle)
  set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
  corbelle_gzip(${CORBELLE_PACKAGING_DIR}/changelog ${changelog})
  add_custom_target(corbelle_changelog ALL DEPENDS ${changelog})
  install(FILES ${CORBELLE_PACKAGING_DIR}/copyright ${changelog} DESTINATION ${doc})
endfunction()

# The codec library the program opens at its first use of a codec (src/platform/codecs/acm/AvLibrary):
# dpkg-shlibdeps sees only linked libraries, so the packages holding these shared objects are
# found here, by the same major versions the program asks for.
function(corbelle_codec_packages out)
  set(packages)
  foreach(library avutil swresample avcodec)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${library}_VERSION}")
    # A find command skips its search while its variable holds the last round's answer.
    unset(object)
    find_file(object lib${library}.so.${major} PATHS ${FFMPEG_LIBRARY_DIRS} NO_CACHE
      NO_DEFAULT_PATH)
    if(object)
      execute_process(COMMAND dpkg-query --search ${object} OUTPUT_VARIABLE owner
        RESULT_VARIABLE failed ERROR_QUIET)
    endif()
    if(NOT object OR failed OR NOT owner MATCHES "^([^:,]+)")
      message(STATUS "No Debian package holds lib${library}.so.${major}: not recommended")
      continue()
    endif()
    list(APPEND packages ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${packages} PARENT_SCOPE)
endfunction()

function(corbelle_set_up_cpack)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME corbelle)
  set(CPACK_PACKAGE_VENDOR "Corbelle maintainers")
  set(CPACK_PACKAGE_CONTACT ${CORBELLE_MAINTAINER})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sound recorder with live effects and meters")
  set(CPACK_PACKAGE_DESCRIPTION
    "Corbelle records from a chosen audio input (device, input line, recording\n"
    "volume) into a WAV, FLAC, Ogg Vorbis, Opus or MP3 file. Every captured block\n"
    "runs through live effects (amplifier, echo, phase shifter, seven-band\n"
    "equalizer) that can be changed while recording, and the window shows level\n"
    "bars, an oscilloscope and a spectrum.\n"
    "\n"
    "The package also holds corbelle-rec, the same recorder on the command line,\n"
    "and corbelle-fx, which runs a sound file through the same effects.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORBELLE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORBELLE_SITE_URL})
  # Depends comes from the binaries' linked libraries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Recommended, not required, as the program works without them: plain PCM without the codec
  # library; no window icon without Qt's SVG icon engine; the recordings folder not shown without xdg-open; text that may
  # not fit its box without the faces the windows were laid out in.
  corbelle_codec_packages(codecs)
  list(APPEND codecs libqt6svg6 xdg-utils fonts-wine)
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS ${codecs})
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  include(CPack)
endfunction()

function(corbelle_package)
  corbelle_install_desktop_data()
  corbelle_set_up_cpack()
endfunction()
