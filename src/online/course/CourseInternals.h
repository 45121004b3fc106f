#pragma once
// Small helpers shared by the course client's sources; not for other code.

#include "jovTools/text/jovString.h"

#include <QVariantMap>

namespace vornik {
namespace coursedetail {

// A yes/no parameter of a call: a truth value, a number other than 0, or a
// text whose first letter is T, t, Y or y; absent is no.
bool paramFlag(const QVariantMap &params, const char *key);

// A text as one file or folder name: every byte but letters, digits, "-",
// ".", "_" and "~" percent-encoded, and a name of dots only encoded whole,
// so that it can never name another folder.
jovTools::jovString safeFileName(const jovTools::jovString &text);

// The course server's address, the property "rest.server".
jovTools::jovString restServer();

} // namespace coursedetail
} // namespace vornik
