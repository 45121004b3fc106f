# Run at build time (cmake -P): makes "saxon9.jar" and "resolver.jar" in the
# XSLT folder beside labs/ links to the jars of the system's packages, the
# XSLT 2.0 processor (libsaxonhe-java) and the XML catalog resolver
# (libxml-commons-resolver1.1-java). The chapter preparation tools start
# java with these names. A link already right is left alone, and so is a
# real file put there by hand.
#   -DXSLT_DIR=<folder> -DSAXON_JAR=<jar> -DRESOLVER_JAR=<jar>
foreach(pair "saxon9.jar|${SAXON_JAR}|libsaxonhe-java" "resolver.jar|${RESOLVER_JAR}|libxml-commons-resolver1.1-java")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 jar)
  list(GET parts 2 package)
  set(link "${XSLT_DIR}/${name}")
  if(NOT jar OR NOT EXISTS "${jar}")
    message(WARNING "No jar for ${link}: install the package ${package} (scripts/install-deps.sh)")
    continue()
  endif()
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" current)
    if(current STREQUAL jar)
      continue()
    endif()
    file(REMOVE "${link}")
  elseif(EXISTS "${link}")
    continue()
  endif()
  file(CREATE_LINK "${jar}" "${link}" SYMBOLIC)
endforeach()
