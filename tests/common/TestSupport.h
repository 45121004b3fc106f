#pragma once
// Small helpers shared by the test areas.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

// Turns the event loop until the condition holds; false when it does not in time.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

// Path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

// Reads a whole file as bytes (empty when it cannot be read).
QByteArray readAll(const QString &path);

// Writes bytes to a file, creating its folder; true on success.
bool writeAll(const QString &path, const QByteArray &bytes);
// Makes the folder and `depth` folders "d" one below the other in it, each
// from its parent's descriptor (no long path is walked again for each);
// returns the path of the deepest, or an empty one when a step failed.
QString makeDeepFolder(const QString &top, int depth);

} // namespace testsupport
