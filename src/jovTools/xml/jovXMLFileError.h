#pragma once
// Where and why an XML file could not be read, for messages that name it.

#include "jovTools/text/jovString.h"

namespace jovTools {

// "<file>, line L, column C: <message>" for a file the XML reader refused:
// the place is where the reader met its error when the message is the
// reader's last for the file and the reader placed it, otherwise that of the
// first error a strict reading of the file finds; the message the reader's
// own (the strict reading's when the reader gave none, or only said that the
// input ended with elements open: the strict reading says how). A reader message
// that already names its line and column is kept as it stands. Without a
// place: "<file>: <message>"; a file that is not there or cannot be opened
// is said to be so.
jovString describeXMLFileError(const jovString &path, const jovString &readerMessage);

} // namespace jovTools
