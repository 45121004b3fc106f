# Shared settings for every target of the project.

# Qt headers that nearly every translation unit includes; precompiled once per target.
set(VORNIK_PCH_HEADERS
  <QtCore/QByteArray>
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QList>
  <QtCore/QMap>
  <QtCore/QHash>
  <QtCore/QVector>
  <QtCore/QObject>
  <QtCore/QFile>
  <QtCore/QDir>
  <QtCore/QMutex>
  <vector>
  <map>
  <string>
  <memory>
  <functional>
)

function(vornik_target_defaults target)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_DEPRECATED_WARNINGS)
  target_precompile_headers(${target} PRIVATE ${VORNIK_PCH_HEADERS})
endfunction()
