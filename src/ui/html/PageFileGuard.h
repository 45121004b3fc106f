#pragma once
// Keeps the program's own secret files (the settings file, saved sign-ins,
// saved course calls, course logs; see jovTools::pageaccess::isSecretFile)
// away from the pages a profile shows: a page's request for such a file://
// address is blocked and logged, whatever the file's mode, while its own
// pictures, scripts, styles and the notes it saved load as before.

class QWebEngineProfile;

namespace vornik {

// Installs the guard on the profile once; later calls do nothing.
void guardSecretFiles(QWebEngineProfile *profile);

} // namespace vornik
