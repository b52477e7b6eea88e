# Project-wide compiler flags: strict warnings everywhere, sanitizers on request.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(CORBELLE_WERROR)
  add_compile_options(-Werror)
endif()

if(CORBELLE_SANITIZE AND CORBELLE_TSAN)
  message(FATAL_ERROR "CORBELLE_SANITIZE and CORBELLE_TSAN cannot be combined; use two build folders")
endif()
if(CORBELLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CORBELLE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(CORBELLE_SANITIZE OR CORBELLE_TSAN)
  # Line tables only: each frame of a sanitizer's stack trace still shows its function, file and
  # line, and the Debug test builds compile about a tenth faster; a debugger sees no variables.
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

if(CORBELLE_FUZZ)
  # Coverage for the fuzzer in every library; the fuzz targets link libFuzzer's main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Declares a library of one subsystem folder: sources listed by the folder, headers found from src/.
# A library without sources (an interface made of headers) becomes an INTERFACE library.
# BACKEND marks a Linux backend of a platform interface (ALSA, Qt, POSIX, syslog...) and FAKE a
# fake for tests: the layering check keeps both out of the pure layers and fakes out of programs.
function(corbelle_library name)
  cmake_parse_arguments(ARG "BACKEND;FAKE" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
  if(ARG_BACKEND)
    set_property(TARGET ${name} PROPERTY CORBELLE_ROLE backend)
  elseif(ARG_FAKE)
    set_property(TARGET ${name} PROPERTY CORBELLE_ROLE fake)
  endif()
endfunction()

# Adds every child folder of the current source folder that has its own CMakeLists.txt, in name
# order, so a new interface or benchmark needs no line here.
function(corbelle_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
