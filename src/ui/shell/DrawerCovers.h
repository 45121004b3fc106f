#pragma once
// The covers that catch clicks outside an open drawer: one view-cover
// responder per drawer (covering the main panel), made when the drawer first
// shows its cover and dropped when the drawer goes away. A click on the cover
// tells the drawer, which closes. Installed from installLabWindows.

namespace vornik {

void installDrawerCovers();

} // namespace vornik
