# Precompiled headers. Most of the time spent compiling a Qt backend, a window or a test goes into
# reading Qt's and GoogleTest's headers once more for each source. Each build folder reads them
# once into a precompiled header of its kind, built by a host target below, and every target of
# that kind reuses it:
#   corbelle_pch_qt       Qt Widgets: the libraries that use Qt Widgets (the Qt backends, the
#                         windows);
#   corbelle_pch_test     GoogleTest: the tests and test helpers without Qt;
#   corbelle_pch_test_qt  GoogleTest and Qt Widgets: the test programs with widgets.
# GCC takes a precompiled header only when it was built with the options of the source that uses
# it; position-independent code differs between Qt libraries (-fPIC) and Qt programs (-fPIE), so
# each host is of the kind of the targets that reuse it (a library or a program). A mismatch
# warns (-Winvalid-pch) and so stops a build with warnings as errors.
# A precompiled header can hide an #include a source forgot: -DCORBELLE_PCH=OFF builds without.

set(CORBELLE_PCH_STD <algorithm> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(CORBELLE_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QImage> <QLabel>
    <QLineEdit> <QMessageBox> <QPainter> <QPushButton> <QSlider> <QString> <QTimer> <QWidget>)
set(CORBELLE_PCH_TEST <gtest/gtest.h>)

# Declares the host of one precompiled header: a library or a program (KIND) whose only source is
# empty, linked to LIBS, whose precompiled header holds HEADERS.
function(_corbelle_pch_host name kind)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/corbelle_pch/host.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled header of its target.\n")
  if(kind STREQUAL "PROGRAM")
    add_executable(${name} ${source})
  else()
    add_library(${name} OBJECT ${source})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${CORBELLE_PCH_STD} ${ARG_HEADERS})
endfunction()

# The hosts of the tests' precompiled headers, declared where GoogleTest is found. Programs:
# GoogleTest's main gives them something to link.
function(corbelle_test_pch_hosts)
  if(CORBELLE_PCH)
    _corbelle_pch_host(corbelle_pch_test PROGRAM LIBS GTest::gtest GTest::gtest_main
      HEADERS ${CORBELLE_PCH_TEST})
    _corbelle_pch_host(corbelle_pch_test_qt PROGRAM LIBS GTest::gtest GTest::gtest_main Qt6::Widgets
      HEADERS ${CORBELLE_PCH_TEST} ${CORBELLE_PCH_QT})
  endif()
endfunction()

# Whether one of deps, a system library other than Qt and GoogleTest (which the hosts link), adds
# compile flags of its own (libpulse: -D_REENTRANT): GCC refuses a precompiled header built
# without them.
function(_corbelle_pch_flags_differ deps out)
  set(differ FALSE)
  foreach(dep ${deps})
    if(TARGET ${dep} AND NOT dep MATCHES "^(Qt6|GTest)::")
      get_target_property(imported ${dep} IMPORTED)
      if(imported)
        get_target_property(options ${dep} INTERFACE_COMPILE_OPTIONS)
        get_target_property(definitions ${dep} INTERFACE_COMPILE_DEFINITIONS)
        if(options OR definitions)
          set(differ TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${differ} PARENT_SCOPE)
endfunction()

# The host whose precompiled header fits target, or "" for none. The pure libraries spend their
# time generating code, not reading headers; targets on Qt Core or Qt Gui alone are few and small.
function(_corbelle_pch_host_for target out)
  get_target_property(type ${target} TYPE)
  _corbelle_closure(${target} deps chains)
  _corbelle_pch_flags_differ("${deps}" differ)
  if(differ)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(qt FALSE)
  if(deps MATCHES "(^|;)Qt6::")
    set(qt TRUE)
  endif()
  set(widgets FALSE)
  if("Qt6::Widgets" IN_LIST deps)
    set(widgets TRUE)
  endif()
  set(gtest FALSE)
  if("GTest::gtest" IN_LIST deps OR "GTest::gtest_main" IN_LIST deps)
    set(gtest TRUE)
  endif()

  set(host "")
  if(gtest AND NOT qt)
    set(host corbelle_pch_test)
  elseif(gtest AND widgets AND type STREQUAL "EXECUTABLE")
    set(host corbelle_pch_test_qt)
  elseif(widgets AND NOT gtest AND NOT type STREQUAL "EXECUTABLE")
    set(host corbelle_pch_qt)
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# Gives every target of ours with sources the precompiled header of its kind. Called once all
# targets are declared, since the kind follows from what a target links.
function(corbelle_precompile_headers)
  if(NOT CORBELLE_PCH)
    return()
  endif()
  _corbelle_targets_in("^(src/|tools$|tests$)" ours)
  _corbelle_pch_host(corbelle_pch_qt LIBRARY LIBS Qt6::Widgets HEADERS ${CORBELLE_PCH_QT})
  foreach(target ${ours})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT target MATCHES "^corbelle_pch_")
      _corbelle_pch_host_for(${target} host)
      if(host)
        target_precompile_headers(${target} REUSE_FROM ${host})
      endif()
    endif()
  endforeach()
endfunction()
