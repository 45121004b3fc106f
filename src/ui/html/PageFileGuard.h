#pragma once
// Keeps the files the program holds for their owner (settings, saved sign-ins,
// saved course calls, course logs) away from the pages a profile shows: a
// page's request for such a file:// address is blocked and logged, while its
// own pictures, scripts and styles load as before.

class QWebEngineProfile;

namespace vornik {

// Installs the guard on the profile once; later calls do nothing.
void guardPrivateFiles(QWebEngineProfile *profile);

} // namespace vornik
