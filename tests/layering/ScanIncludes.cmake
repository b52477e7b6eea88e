# Scans the sources of the layers that build without a display or a sound card for includes
# that would tie them to one: Qt, the sound system's own headers, or a backend or fake of the
# platform layer; and every include of src/ and tools/ for one that runs up the order of the
# layers (cmake/CorbelleLayers.cmake). Run as: cmake -DROOT=<source folder> -P ScanIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${ROOT}/cmake/CorbelleLayers.cmake)
set(folders src/common src/dsp src/capture src/encoder src/engine src/remote src/display src/dialogs
  src/settings)
set(forbidden
  "<Q[A-Za-z]*>" "<qt" "<Qt"
  "<alsa/" "<pulse/" "<libav" "<libsw" "<sndfile" "<syslog.h>"
  "\"platform/[a-z]+/[a-z]+/(Alsa|Pulse|PipeWire|Null|Qt|QImage|Posix|Syslog|Fake)[A-Za-z]*\\.h\""
  "\"platform/desktop/canvas/PictureBox\\.h\"" "\"platform/desktop/skin/")

set(found "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      foreach(pattern ${forbidden})
        if(line MATCHES "${pattern}")
          file(RELATIVE_PATH name ${ROOT} ${source})
          list(APPEND found "  ${name}: ${line}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

corbelle_includes_against_order(${ROOT} upward)
if(found OR upward)
  list(JOIN found "\n" text)
  list(JOIN upward "\n" upward_text)
  message(FATAL_ERROR "Includes that tie a pure layer to Qt, the sound system or a backend:\n"
                      "${text}\nIncludes that run up the order of the layers:\n${upward_text}")
endif()
message(STATUS "No pure layer includes Qt, a system audio header, a backend or a fake; no "
               "include runs up the order of the layers.")
