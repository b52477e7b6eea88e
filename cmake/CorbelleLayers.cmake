# The order of the layers, in one place: each folder under src/ (each group of the platform layer
# on its own) with the layers below it that its code may include and link. A layer's own folder is
# always allowed; "platform" allows every group of the platform layer. Read at configure time for
# the link dependencies (CorbelleLayering.cmake) and by the layering_includes test for the
# includes, so an arrow up fails both the configuration and the tests.
set(CORBELLE_LAYERS
  "common="
  "platform/system=common"
  "platform/desktop=common platform/system"
  "platform/codecs=common platform/system platform/desktop"
  "platform/audio=common platform/system platform/desktop"
  "dsp=common"
  "effectparameters=common dsp"
  "inputs=common platform dsp"
  "capture=common platform"
  "encoder=common platform"
  "display=common platform"
  "dialogs=common platform"
  "options=common platform dsp effectparameters encoder"
  "engine=common platform capture dsp encoder inputs"
  "remote=common platform capture dsp encoder engine"
  "settings=common platform dsp effectparameters encoder engine"
  "takes=common platform encoder engine"
  "fxsettings=common platform dsp effectparameters display"
  "app=common platform capture dsp effectparameters encoder inputs display dialogs options engine remote settings fxsettings takes"
  "tools=common platform capture dsp effectparameters encoder inputs display options engine remote settings")

# The layer a path of the project belongs to ("src/platform/audio/wavein/X.cpp" -> platform/audio,
# "src/dsp/Echo.h" -> dsp, "tools/corbelle-rec/main.cpp" -> tools), or "" for none.
function(corbelle_layer_of_path path out)
  set(layer "")
  if(path MATCHES "^src/platform/([a-z]+)/")
    set(layer "platform/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^src/([a-z]+)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^tools/")
    set(layer "tools")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# The layer an include names ("platform/audio/wavein/WaveIn.h" -> platform/audio, "dsp/Echo.h" ->
# dsp), or "" where it names none of ours (a program's own header, a system header).
function(corbelle_layer_of_include name out)
  corbelle_layer_of_path("src/${name}" layer)
  set(known "")
  foreach(row ${CORBELLE_LAYERS})
    string(REGEX REPLACE "=.*" "" key "${row}")
    list(APPEND known ${key})
  endforeach()
  if(NOT layer IN_LIST known)
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# TRUE where code of layer `from` may use layer `to`.
function(corbelle_layer_allows from to out)
  set(allowed FALSE)
  if(from STREQUAL to OR to STREQUAL "")
    set(allowed TRUE)
  else()
    foreach(row ${CORBELLE_LAYERS})
      if(row MATCHES "^${from}=(.*)$")
        string(REPLACE " " ";" below "${CMAKE_MATCH_1}")
        if(to IN_LIST below OR (to MATCHES "^platform/" AND "platform" IN_LIST below))
          set(allowed TRUE)
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Every include of our own headers under src/ and tools/ that runs against the order, as lines
# "  file: #include ... (layer -> layer)" in `out`.
function(corbelle_includes_against_order root out)
  set(found "")
  file(GLOB_RECURSE sources RELATIVE ${root} ${root}/src/*.h ${root}/src/*.cpp ${root}/tools/*.h
       ${root}/tools/*.cpp)
  foreach(source ${sources})
    corbelle_layer_of_path(${source} from)
    if(from STREQUAL "")
      continue()
    endif()
    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" name "${line}")
      corbelle_layer_of_include("${name}" to)
      corbelle_layer_allows("${from}" "${to}" allowed)
      if(NOT allowed)
        list(APPEND found "  ${source}: ${line} (${from} -> ${to})")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
