#pragma once
// Keeps the pages a profile shows to the files pages may read
// (jovTools::pagefiles, the folders appactions::pageReadFolders names): a
// page's request for a file:// address outside those folders, or for one of
// the program's secret files inside them (whatever its mode), is blocked and
// logged (and, in development mode, named in an alert as a missing page is),
// while the lab's pages, pictures, scripts and styles and the notes a page
// saved load as before. The engine opens the files itself and follows links:
// a request is judged by its path as written (its "." and ".." steps taken by
// name), which must lie inside one of those folders. Through a link below the
// folder it is sent on to the place the links lead to at the time of the
// request, which holds no link and is judged again when the engine asks for
// it, when that place lies inside those folders too and no other account can
// change a link or folder on the way; else it is blocked.

class QWebEngineProfile;

namespace vornik {

// Installs the guard on the profile once; later calls do nothing.
void guardPageFiles(QWebEngineProfile *profile);

} // namespace vornik
