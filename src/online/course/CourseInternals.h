#pragma once
// Small helpers shared by the course client's sources; not for other code.

#include "jovTools/text/jovString.h"
#include "online/course/Student.h"

#include <QVariantMap>

namespace vornik {

// Counts the calls of students that may wait in a nested event loop; a
// student logged out inside one is deleted when the outermost returns.
class Student::EntryGuard
{
public:
    EntryGuard();
    ~EntryGuard();
    EntryGuard(const EntryGuard &) = delete;
    EntryGuard &operator=(const EntryGuard &) = delete;
};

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
