# The layering docs/architecture.md describes, checked at configure time over every target's link
# dependencies, followed recursively through our own libraries:
# - the pure layers (common, dsp, effectparameters, inputs, capture, encoder, engine, remote,
#   display, dialogs, settings) and every platform interface library link no Qt, no system library found
#   through pkg-config (ALSA, FFmpeg...), no backend and no fake; they build and test without a
#   display or a sound card;
# - no other library under src/ links Qt, except the app, the settings window and the backends;
# - no program and no library under src/ links a fake: fakes are for tests.
# - each library links, and each source file includes, only the layers below its own in the order
#   of cmake/CorbelleLayers.cmake.
# Backends and fakes are the libraries declared with corbelle_library(... BACKEND|FAKE ...).
# A violation stops the configuration and names the chain of libraries that brought it in.

set(CORBELLE_PURE_TARGETS corbelle_common corbelle_dsp corbelle_effectparameters corbelle_inputs
    corbelle_capture
    corbelle_encoder corbelle_engine corbelle_remote corbelle_display corbelle_dialogs
    corbelle_settings corbelle_takes)
# Programs that run without a display: of Qt they link the core and D-Bus alone, so no platform
# plugin.
set(CORBELLE_CORE_ONLY_TARGETS corbelle-rec)
# Libraries under src/ that may use Qt besides the backends.
set(CORBELLE_QT_ALLOWED_PATTERN "^corbelle_(app|fxsettings)")

function(_corbelle_role target out)
  set(role "")
  if(TARGET ${target})
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      get_target_property(role ${target} CORBELLE_ROLE)
      if(NOT role)
        set(role "")
      endif()
    endif()
  endif()
  set(${out} "${role}" PARENT_SCOPE)
endfunction()

# The direct link dependencies of one of our targets, generator expressions unwrapped where they
# only say how to link, and other generator expressions left out.
function(_corbelle_direct_links target out)
  set(result "")
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props LINK_LIBRARIES)
  endif()
  foreach(prop ${props})
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      string(REGEX REPLACE "^::@\\(.*\\);?" "" lib "${lib}")
      if(lib STREQUAL "" OR lib MATCHES "\\$<")
        continue()
      endif()
      list(APPEND result ${lib})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Every dependency reachable from target, each with the chain that reaches it ("a -> b -> c").
# Imported targets (Qt, pkg-config modules) are reported but not entered.
function(_corbelle_closure target out_names out_chains)
  set(names "")
  set(chains "")
  set(queue ${target})
  string(MAKE_C_IDENTIFIER "${target}" id)
  set(chain_${id} "${target}")
  while(queue)
    list(POP_FRONT queue current)
    string(MAKE_C_IDENTIFIER "${current}" cid)
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    _corbelle_direct_links(${current} deps)
    foreach(dep ${deps})
      string(MAKE_C_IDENTIFIER "${dep}" did)
      if(dep IN_LIST names OR dep STREQUAL target)
        continue()
      endif()
      set(chain_${did} "${chain_${cid}} -> ${dep}")
      list(APPEND names ${dep})
      list(APPEND chains "${chain_${did}}")
      list(APPEND queue ${dep})
    endforeach()
  endwhile()
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_chains} "${chains}" PARENT_SCOPE)
endfunction()

function(_corbelle_targets_below dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(children DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(child ${children})
    _corbelle_targets_below(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Appends to the caller's `violations` one line per dependency of target that the rule forbids.
function(_corbelle_forbid target what)
  _corbelle_closure(${target} dep_names dep_chains)
  list(LENGTH dep_names count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET dep_names ${i} dep)
      list(GET dep_chains ${i} chain)
      _corbelle_role(${dep} role)
      set(bad "")
      if("qt" IN_LIST what AND dep MATCHES "^Qt[0-9]*::")
        set(bad "Qt")
      elseif("display" IN_LIST what AND dep MATCHES "^Qt[0-9]*::" AND NOT dep MATCHES "::(Core|DBus)$")
        set(bad "a Qt library beyond QtCore and QtDBus")
      elseif("system" IN_LIST what AND dep MATCHES "^PkgConfig::")
        set(bad "a system library")
      elseif("backend" IN_LIST what AND role STREQUAL "backend")
        set(bad "a Linux backend")
      elseif("fake" IN_LIST what AND role STREQUAL "fake")
        set(bad "a fake")
      endif()
      if(bad)
        list(APPEND violations "  ${target} links ${bad}: ${chain}")
      endif()
    endforeach()
  endif()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# The targets declared below the project's folders whose path (relative to the project) matches
# pattern, e.g. "^(src/|tools$)".
function(_corbelle_targets_in pattern out)
  set(targets "")
  get_directory_property(children DIRECTORY ${PROJECT_SOURCE_DIR} SUBDIRECTORIES)
  foreach(child ${children})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${child})
    if(folder MATCHES "${pattern}")
      _corbelle_targets_below(${child} found)
      list(APPEND targets ${found})
    endif()
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Appends to the caller's `violations` one line per direct link of target to one of our libraries
# in a layer that CORBELLE_LAYERS does not allow below target's own.
function(_corbelle_forbid_upward target)
  get_target_property(folder ${target} SOURCE_DIR)
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${folder}/)
  corbelle_layer_of_path("${path}/" from)
  _corbelle_direct_links(${target} deps)
  foreach(dep ${deps})
    if(NOT TARGET ${dep})
      continue()
    endif()
    get_target_property(imported ${dep} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dep_folder ${dep} SOURCE_DIR)
    file(RELATIVE_PATH dep_path ${PROJECT_SOURCE_DIR} ${dep_folder}/)
    corbelle_layer_of_path("${dep_path}/" to)
    corbelle_layer_allows("${from}" "${to}" allowed)
    if(NOT allowed)
      list(APPEND violations "  ${target} (${from}) links ${dep} (${to}), a layer not below it")
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

function(corbelle_check_layering)
  set(violations "")
  _corbelle_targets_in("^(src/|tools$)" ours)
  corbelle_includes_against_order(${PROJECT_SOURCE_DIR} upward_includes)
  list(APPEND violations ${upward_includes})

  foreach(target ${ours})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY$|^EXECUTABLE$")
      continue()
    endif()
    _corbelle_forbid_upward(${target})
    _corbelle_role(${target} role)
    get_target_property(folder ${target} SOURCE_DIR)
    if(target IN_LIST CORBELLE_PURE_TARGETS
       OR (folder MATCHES "/src/platform/" AND role STREQUAL ""))
      _corbelle_forbid(${target} "qt;system;backend;fake")
    elseif(role STREQUAL "fake")
      # A fake may lean on anything but Qt: tests of the pure layers link it.
      _corbelle_forbid(${target} "qt")
    elseif(target IN_LIST CORBELLE_CORE_ONLY_TARGETS)
      _corbelle_forbid(${target} "display;fake")
    elseif(role STREQUAL "backend" OR target MATCHES "${CORBELLE_QT_ALLOWED_PATTERN}"
           OR type STREQUAL "EXECUTABLE")
      _corbelle_forbid(${target} "fake")
    else()
      _corbelle_forbid(${target} "qt;fake")
    endif()
  endforeach()

  if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Layering broken (see docs/architecture.md):\n${text}\n"
      "A layer uses only the layers below it, in the order of cmake/CorbelleLayers.cmake. Qt and the Linux backends belong to the composition root (src/app/AppPlatform, "
      "tools/corbelle-fx/main.cpp); the layers get them through constructors. Fakes are "
      "linked by tests only.")
  endif()
  list(LENGTH ours checked)
  message(STATUS "Layering: ${checked} targets checked")
endfunction()
