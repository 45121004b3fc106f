#pragma once
// The memory of the texts a page put on the clipboard or the selection, so
// that another program offering one of them again (a clipboard manager, at
// once, from its history, or to a later start of the program) is known to
// offer a page's text.
//
// A text is remembered as a digest of 8 bytes whatever its size, never as
// the text. A text that holds control characters (other than tab, line
// breaks and carriage return; a NUL among them) may come back from another
// program as only a piece of it: what comes before the first of them (a
// reader of C strings), what follows the last one (a reader that starts anew
// at each), or the text without them (a reader that drops them, or the last
// one). So such a text is remembered with its pieces: the text without its
// control characters, each run between them (the first 64 and the last 64
// runs), and the text before its last and after its first control character,
// each without control characters. A text offered is the page's when it, or
// it without its control characters, is remembered. The program itself puts
// a page's text on the clipboard without them (pageClipboardText); the page
// views' web engine puts the page's own choice there.
//
// This start remembers up to 100,000 digests; past that it can no longer
// tell, and every text counts as a page's until the program ends.
//
// The texts are also kept in a file at the place the source names (none:
// in memory only), one for every program on the same settings folder, so
// that they stay known to the programs started later. The file should be
// one of the program's secret files. Its first line is "c" and 32
// hexadecimal digits, a check of the key (the first 16 bytes of the
// HMAC-SHA256 of "page texts memory key" under it), then one line of 16
// hexadecimal digits for each digest: the first 8 bytes of the text's
// HMAC-SHA256 under the key. The key (16 random bytes) is kept apart, in a
// file of its own beside it, readable by its owner alone: the place and
// ".key", "k" and 32 hexadecimal digits, a line, made once and never
// changed by the program. Whoever has the memory without the key learns from
// it how many texts it holds, and nothing of any text; whoever has both can
// tell whether a text he guesses was a page's (the key is kept, not hidden,
// from whoever can read the user's files). A file of the earlier form, whose
// first line is the key itself ("k" and 32 hexadecimal digits), reads as it
// did; when it is next added to, its key goes to the key's file and the file
// is written anew with the check in its place.
//
// Only ever added to at its end, it is locked as the list of page-text
// files is (openOwnFile: no link, no pipe, a lock waited for a bounded
// time), read whole once (its digests sorted once) and then from where it
// was last read. A text remembered while another program holds the file is
// added as soon as the lock is had again: at the next question or text, and
// when the program quits (writePendingPageTexts). Once the file holds more
// than twice 100,000 digests it is written anew with this start's digests
// and the newest of the others, 100,000 in all. A start that remembered more
// than it keeps, and so cannot keep all its texts in the file (a page put a
// flood of texts there), marks the file as it writes it anew or adds to it
// in place of texts it had to let go: its first line begins with "f" in
// place of "c". Every start that finds that mark counts every text another
// program offers as a page's, and tells so once.
//
// A last line cut short (the program stopped while adding it) is left out,
// and cut off before the next text is added; a file cut in its first line is
// made anew. A file that holds a line of another form, whose key's file is
// missing, of another form or of another key, that cannot be read or is not
// a plain file is refused: that is told (on standard error and in an alert,
// once), it is left as it is, and every text another program offers counts
// as a page's until it is read anew. Held by another program past the wait,
// the file is told once; meanwhile every text another program offers counts
// as a page's.

#include "jovTools/text/jovString.h"

#include <QString>

#include <functional>

namespace jovTools {
namespace pagefiles {

// Where the texts are kept; read from there when next needed.
void setPageTextMemory(std::function<jovString()> place);
// A page put the text on the clipboard or the selection: it and its pieces
// are remembered.
void rememberPageText(const QString &text);
// Whether the text is one a page put there, or a piece of one, in this
// start or an earlier one (every text is, once this start could no longer
// tell, while the file cannot be read or once it was marked as overrun).
bool rememberedPageText(const QString &text);
// The text as the program puts a page's text on the clipboard: without its
// control characters (tab, line breaks and carriage return kept).
QString pageClipboardText(const QString &text);
// Adds the texts the file could not take yet (another program held it),
// waiting for its lock at most lockWait(): for the program's quit.
void writePendingPageTexts();
// Forgets what this start remembered and reads the file again when it is
// next needed, as a new start does.
void rereadPageTextMemory();
// Why the file was refused, naming its place; empty when it was read whole
// (or is missing).
jovString pageTextMemoryProblem();

} // namespace pagefiles
} // namespace jovTools
