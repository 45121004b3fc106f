#pragma once
// The application actions that need nothing above the action system: data
// holders, properties, settings and values; loops and events; data packets and
// output logs; files, modules and processes. Registered as command rows by
// registerActionCommands().

#include "jovTools/text/jovString.h"

#include <QString>

#include <functional>
#include <vector>

namespace jovTools {
class jovDataFormatter;
namespace pagefiles {
struct WriteRoom;
}
} // namespace jovTools

namespace vornik {

class Action;

void registerApplicationActions();

namespace appactions {

// What pages may do with files (actions from pages, ActionOrigin::Page):
// - a page writes (writes, appends, deletes, makes folders, unpacks, copies
//   into) only inside the save folder, never in a lab module folder that lies
//   there nor one of the program's own secret files: so no page changes a
//   file the lab loader reads; module folders change only by downloading and
//   deleting modules; the path counts as written, cleaned of "." and ".."
//   steps but no link resolved, and the change is made without following a
//   link below the save folder (PageWrites); what it writes there is never a
//   program (a file it writes loses its execute bits as it is written);
// - a page reads (and packs, and copies) only what lies inside the running
//   lab's module folders, the shared labs folder and the save folder
//   (pageReadFolders, action/PageFiles.h), never one of the program's own
//   secret files there (jovTools::pageaccess::isSecretFile), each file judged
//   on the file that was opened (PageReads).

// The program's folder of downloaded modules: "labs" in the save folder of
// the action system's host; empty without one.
jovTools::jovString downloadedModulesFolder();
// The lab module folders: the base folder's "labs", the downloaded modules'
// folder and the temporary "labs" folder, the last only while it is the
// user's own (jovFileUtils::isOwnPrivateFolder). All come from the program,
// none from a value a page can set.
std::vector<jovTools::jovString> moduleFolders();
// Whether the path lies strictly inside one of the folders once links and
// "." and ".." steps are resolved (a path that does not exist yet is judged by
// its deepest existing folder).
bool pathInsideFolders(const jovTools::jovString &path, const std::vector<jovTools::jovString> &folders);
// Where pages change files: the save folder of the action system's host,
// never the lab module folders (moduleFolders).
jovTools::pagefiles::WriteRoom pageWriteRoom();
// Why a page may not change the file at the path (with `wholeTree`, the
// folder with everything below it, as deleting it would); null when it may.
// The path is judged as written (jovTools::pagefiles::writeRefusal), and
// refused too when it resolves elsewhere.
const char *pageWriteRefusal(const jovTools::jovString &path, bool wholeTree = false);
// True when the action may change the path: always, unless it came from a
// page and pageWriteRefusal gives a reason; a refusal is logged. A question
// only: the change itself is made in a PageWrites scope.
bool pageMayWrite(Action *action, const jovTools::jovString &path, bool wholeTree = false);
// Whether a page could have chosen what the file at the path holds: what
// the program reads from there is the page's, whoever asks for it. The one
// answer for every reader (jovTools::pagefiles::pageCouldHaveWritten with
// pageWriteRoom): the save folder, judged on the name and on the file the
// name opens (through links too), save the lab module folders in it (a lab
// installed by download stays the lab's), and the lab question files a
// page writes through the page bridge (isLabQuestionFile).
bool pageCouldHaveWritten(const jovTools::jovString &path);
// The program made each file whole from the sources (a copy, a plain or
// packed form, a transformation): it is a page's file wherever it lies when
// a page could have written any of the sources (pageCouldHaveWritten; ask
// before the making when it changes them), else the program's own again
// (jovTools::pagefiles::noteMadeFile). `readIn`: the folders a maker that
// does not tell what it read (another program) may have read anything in;
// a page's file there, save the made files themselves and the `unwritten`
// ones (what the maker's run writes anew later: what an earlier run left
// there is about to be replaced), makes them a page's too
// (jovTools::pagefiles::pageCouldHaveWrittenBelow). Answers whether they
// were noted as a page's.
bool noteMadeFiles(const std::vector<jovTools::jovString> &made, const std::vector<jovTools::jovString> &sources,
                   const std::vector<jovTools::jovString> &readIn = {},
                   const std::vector<jovTools::jovString> &unwritten = {});
// The question file of the installed lab of that name under the base folder
// ("labs/<lab>/json/modules-<lab>-questions.json"); the page bridge writes it
// for pages and keeps its backup beside it (the name with ".bak").
jovTools::jovString labQuestionFile(const jovTools::jovString &baseDir, const jovTools::jovString &lab);
// Whether the place (links and steps resolved) is the question file of a lab
// of the host's base folder, or its backup.
bool isLabQuestionFile(const QString &place);
// True when the action may read the file (with `wholeTree`, everything below
// the path, as a packed folder is read): always, unless it came from a page
// and the name lies outside the folders pages read in or names one of the
// program's secret files (jovTools::pagefiles::readRefusal); a refusal is
// logged. The name only: the read itself is judged again in PageReads.
bool pageMayReadFile(Action *action, const jovTools::jovString &path, bool wholeTree = false);
// Writes a refusal to standard error and to the action log.
void logRefusal(Action *action, const jovTools::jovString &reason);

// The text written as a value in action text (ActionText::encode): it can
// be spliced into an action string without becoming extra arguments.
jovTools::jovString encodeEscapeWords(const jovTools::jovString &text);

// The page's texts that a text being expanded takes in, kept aside while it
// is (a jovDataHolder::PageValueFilter given keeper()): a mark without blanks
// or quotes stands in the text for each, so that the lab's text around them
// can be split as the lab wrote it; putBack puts them in again.
class PageTextsAside
{
public:
    // The filter: keeps the page's text aside and gives its mark.
    std::function<jovTools::jovString(const jovTools::jovString &)> keeper()
    {
        return [this](const jovTools::jovString &value) {
            mValues.push_back(value);
            return jovTools::jovString("\x01") + jovTools::jovString::stringFromInt(int(mValues.size() - 1)) + "\x02";
        };
    }
    bool empty() const { return mValues.empty(); }

    // The text (a QString or a QByteArray) with each mark replaced by what
    // `put` makes of its page's text; a mark of no text kept stays as it is.
    template <class Text, class Put>
    Text putBack(const Text &text, Put put) const
    {
        using Char = typename Text::value_type;
        Text out;
        int at = 0;
        while (at < text.size()) {
            const int open = text.indexOf(Char(1), at);
            const int close = open < 0 ? -1 : text.indexOf(Char(2), open);
            if (close < 0) {
                out += text.mid(at);
                break;
            }
            bool ok = false;
            const int index = text.mid(open + 1, close - open - 1).toInt(&ok);
            out += text.mid(at, open - at);
            if (ok && index >= 0 && index < int(mValues.size()))
                out += put(mValues[size_t(index)]);
            else
                out += text.mid(open, close - open + 1);
            at = close + 1;
        }
        return out;
    }

private:
    std::vector<jovTools::jovString> mValues;
};

// The most passes a loop performs: a loop asking more performs none, and is
// refused, told on standard error and in the action log (and for the lab's
// own loop in an alert) naming where it is written and the limit.
constexpr long long kMaxLoopPasses = 100000;
// The values of a "loop": the parts of the list, or the range from min to max,
// each value reckoned from min in double precision and written with
// jovSigFigPrecise. A range whose step is zero or less gives no values; a
// list or range of more than kMaxLoopPasses values gives none, and sets
// `tooMany` to how many it asks for (0 otherwise).
std::vector<jovTools::jovString> loopValues(Action *action, double *tooMany = nullptr);
// The output log the action's "id" names; one that names none is noted
// (ActionManager::noteUnknownOutputLog) and gives null.
jovTools::jovDataFormatter *outputLogOf(Action *action);

} // namespace appactions

} // namespace vornik
