#pragma once
// Keeps the pages a profile shows to the files pages may read
// (jovTools::pagefiles, the folders appactions::pageReadFolders names): a
// page's request for a file:// address outside those folders, for one of the
// program's secret files inside them (whatever its mode), or for anything
// there that is neither a plain file nor a folder (a pipe, a socket, a
// device), is blocked and logged (and, in development mode, named to the
// author: the files refused or missing while a page loads in one alert; a
// missing page a view has named itself is not named again), while the
// lab's pages, pictures, scripts and styles and the notes a page saved load
// as before.
//
// The engine never opens a page file itself: a file:// address that passes
// is sent on to the same path in the program's own scheme, whose server
// (PageFileServer.h) answers it from the file the program opened and judged.
//
// A request is judged by its path as written (its "." and ".." steps taken by
// name), which must lie inside one of those folders. Through a link below the
// folder it is sent on to the place the links lead to at the time of the
// request, which holds no link and is judged again, when that place lies
// inside those folders too and no other account can change a link or folder
// on the way; else it is blocked. A view sent to a page that is refused or
// missing shows a short page of the program's own instead, the same for
// every such page: it names the page, says it cannot be shown, and offers the
// way back when there is one.

class QWebEngineProfile;

namespace vornik {

// Installs the guard and the page scheme's server on the profile once; later
// calls do nothing.
void guardPageFiles(QWebEngineProfile *profile);

// Names in development mode, soon, the files refused since they were last
// named (called when a page has loaded).
void namePageFileRefusals();

} // namespace vornik
