#pragma once
// The memory of the texts a page put on the clipboard or the selection, so
// that another program offering one of them again (a clipboard manager, at
// once, from its history, or to a later start of the program) is known to
// offer a page's text.
//
// A text is remembered as a digest of 8 bytes whatever its size, never as
// the text. This start remembers up to 100,000 texts; past that it can no
// longer tell, and every text counts as a page's until the program ends.
//
// The texts are also kept in a file at the place the source names (none:
// in memory only), one for every program on the same settings folder, so
// that they stay known to the programs started later. The file should be
// one of the program's secret files. It holds a key made when it is made
// ("k" and 32 hexadecimal digits, a line), then one line of 16 hexadecimal
// digits for each text: the first 8 bytes of the text's HMAC-SHA256 under
// that key, so the file tells nothing of a text to whoever does not have it.
// Only ever added to at its end, it is locked as the list of page-text
// files is (openOwnFile: no link, no pipe, a lock waited for a bounded
// time), read whole once and then from where it was last read. Once it holds
// more than twice 100,000 texts it is written anew with the last 100,000.
//
// A last line cut short (the program stopped while adding it) is left out,
// and cut off before the next text is added; a file cut in its key is made
// anew. A file that holds a line of another form, cannot be read or is not a
// plain file is refused: that is told (on standard error and in an alert,
// once), it is left as it is, and every text another program offers counts
// as a page's until it is read anew. Held by another program past the wait,
// the file is told once; meanwhile every text another program offers counts
// as a page's, and a page's text is added once it is let go.

#include "jovTools/text/jovString.h"

#include <QString>

#include <functional>

namespace jovTools {
namespace pagefiles {

// Where the texts are kept; read from there when next needed.
void setPageTextMemory(std::function<jovString()> place);
// A page put the text on the clipboard or the selection.
void rememberPageText(const QString &text);
// Whether the text is one a page put there, in this start or an earlier one
// (every text is, once this start could no longer tell, or while the file
// cannot be read).
bool rememberedPageText(const QString &text);
// Forgets what this start remembered and reads the file again when it is
// next needed, as a new start does.
void rereadPageTextMemory();
// Why the file was refused, naming its place; empty when it was read whole
// (or is missing).
jovString pageTextMemoryProblem();

} // namespace pagefiles
} // namespace jovTools
