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
