#pragma once
// The instrumentation actions of the course performer:
//
//   "sendinstrumentationdata"       the events not yet sent (or written) as one
//                                   block: put into the cloud container of the
//                                   property "instrumentation.container" by a
//                                   cloud worker, or written to
//                                   {save}/instrumentation/{userId}/{name}
//   "clearinstrumentationdata"      empties the event log
//   "decompressinstrumentationdata" a plain copy (".decomp.xml") of each
//                                   compressed instrumentation file
//
// Registered as command rows from main.

namespace vornik {

void registerInstrumentationCommands();

} // namespace vornik
