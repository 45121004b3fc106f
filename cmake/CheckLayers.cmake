# Fails when a file of a lower layer includes a header of a layer above it.
# Run by CTest as the test "layers":
#   cmake -DVORNIK_SOURCE_DIR=<source folder> -P cmake/CheckLayers.cmake
#
# Layers, lowest first; a file may include headers of its own layer and of
# the layers below it, never of a layer beside or above it:
#   0 jovcore     src/jovTools (all but ui/)
#   1 jovwidgets  src/jovTools/ui
#   1 zylmodel    src/model
#   2 action      src/action      (the runtime library, lowest part)
#   3 data        src/data
#   4 app         src/app
#   5 main        src/app/main.cpp, the composition root
# Headers are named by their path from src/.
cmake_minimum_required(VERSION 3.18)

if(NOT VORNIK_SOURCE_DIR)
  get_filename_component(VORNIK_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
set(src ${VORNIK_SOURCE_DIR}/src)

set(rank_jovcore 0)
set(rank_jovwidgets 1)
set(rank_zylmodel 1)
set(rank_action 2)
set(rank_data 3)
set(rank_app 4)
set(rank_main 5)

function(layer_of_file rel out)
  if(rel MATCHES "^jovTools/ui/")
    set(layer jovwidgets)
  elseif(rel MATCHES "^jovTools/")
    set(layer jovcore)
  elseif(rel MATCHES "^model/")
    set(layer zylmodel)
  elseif(rel STREQUAL "app/main.cpp")
    set(layer main)
  elseif(rel MATCHES "^(action|data|app)/")
    string(REGEX REPLACE "/.*" "" layer "${rel}")
  else()
    set(layer "")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

set(failures)
file(GLOB_RECURSE files RELATIVE ${src} ${src}/*.h ${src}/*.cpp)
foreach(rel ${files})
  layer_of_file(${rel} own)
  if(NOT own)
    list(APPEND failures "src/${rel}: folder belongs to no layer")
    continue()
  endif()
  file(STRINGS ${src}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    get_filename_component(name ${header} NAME)
    if(header MATCHES "\\.moc$|^moc_")
      continue()
    endif()
    if(header MATCHES "^jovTools/util/")
      list(APPEND failures "src/${rel}: includes ${header} by a former folder; name its topic folder")
      continue()
    elseif(NOT header MATCHES "/")
      list(APPEND failures "src/${rel}: includes ${header} without its path from src/")
      continue()
    else()
      layer_of_file(${header} target)
      if(NOT target)
        list(APPEND failures "src/${rel}: includes ${header}, which is in no layer")
        continue()
      endif()
    endif()
    if(target STREQUAL own)
      continue()
    endif()
    if(NOT rank_${target} LESS rank_${own})
      list(APPEND failures "src/${rel} (${own}) includes ${header} (${target}): a layer includes only the layers below it")
    endif()
  endforeach()
endforeach()

if(failures)
  list(LENGTH failures count)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "${count} include(s) break the layers:\n  ${text}")
endif()
message(STATUS "layers: no include reaches upward")
