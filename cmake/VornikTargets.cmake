# Shared settings for every target of the project.
#
# Translation units are compiled in unity batches (several .cpp files per
# compiler run); no target has precompiled headers, which cost more system
# time than they save at this size. VORNIK_UNITY_BUILD=OFF compiles file by
# file, which is what to use when hunting a clash of file-local names.

option(VORNIK_UNITY_BUILD "Compile each library and test program in unity batches" ON)
set(VORNIK_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch")

function(vornik_target_defaults target)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_DEPRECATED_WARNINGS)
  if(VORNIK_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${VORNIK_UNITY_BATCH_SIZE})
  endif()
endfunction()

# The engine still names utility headers by their former folders
# ("jovTools/util/...", "jovTools/ui/..."). Until its include lines name the
# topic folders, a generated folder of one-line forwarding headers answers
# those names. Only the engine library publishes it; the layer check rejects
# the former names everywhere else.
function(vornik_engine_include_shim out_dir)
  set(shim ${PROJECT_BINARY_DIR}/engine_include_shim)
  set(root ${PROJECT_SOURCE_DIR}/src/jovTools)
  file(GLOB_RECURSE headers RELATIVE ${root} CONFIGURE_DEPENDS
    ${root}/base/*.h ${root}/text/*.h ${root}/files/*.h ${root}/values/*.h
    ${root}/events/*.h ${root}/packets/*.h ${root}/spatial/jovColor.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    foreach(former util ui)
      set(target_file ${shim}/jovTools/${former}/${name})
      set(text "#pragma once\n#include \"jovTools/${header}\"\n")
      if(EXISTS ${target_file})
        file(READ ${target_file} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${target_file} "${text}")
      endif()
    endforeach()
  endforeach()
  set(${out_dir} ${shim} PARENT_SCOPE)
endfunction()
