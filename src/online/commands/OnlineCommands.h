#pragma once
// The application actions that reach the online services:
//
//   "clouddata"                  one request to the cloud store: "mode" put,
//                                get, delete, delete_prefix or copy
//   "downloadrackspacecontainer" a bulk download of a container's objects on
//                                cloud worker threads
//   "clearwebstorage"            clears a student's web storage values
//   "networkcheck"               probes the network, optionally showing the
//                                outcome
//
// Registered as command rows by registerOnlineCommands() from main.

namespace vornik {

void registerOnlineCommands();

} // namespace vornik
