#include "action/ApplicationActions.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/calc/jovCalculatorManager.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/values/jovValueOwner.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXSLT.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRegExp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

using jovTools::jovDataHolder;
using jovTools::jovFileUtils;
using jovTools::jovString;

namespace vornik {

namespace {

jovString appArg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

jovString appArgOr(Action *action, const char *key, const char *alias)
{
    const jovString value = appArg(action, key);
    return value.IsEmpty() ? appArg(action, alias) : value;
}

double appNumber(const jovString &text)
{
    bool ok = false;
    const double value = text.ToDouble(&ok);
    return ok ? value : 0.0;
}

int appWhole(const jovString &text)
{
    const double value = appNumber(text);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A yes/no argument: true when its first character is T, t, Y or y.
bool appYes(const jovString &text)
{
    const char c = text.GetChar(0);
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

} // namespace

namespace appactions {

namespace {

QString appRealPath(const jovString &path)
{
    return jovFileUtils::realPath(path).toQString();
}

// Whether the path lies strictly below the folder, both resolved
// (jovFileUtils::realPath); false when either is empty.
bool appLiesBelow(const QString &path, QString folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder) && path.length() > folder.length();
}

} // namespace

jovString downloadedModulesFolder()
{
    const jovString save = ActionManager::host() ? ActionManager::host()->getSaveDir() : jovString();
    return save.IsEmpty() ? jovString() : save + "/labs";
}

std::vector<jovString> moduleFolders()
{
    std::vector<jovString> folders;
    if (ActionHost *host = ActionManager::host()) {
        if (!host->getBaseDir().IsEmpty())
            folders.push_back(host->getBaseDir() + "/labs");
        const jovString downloaded = downloadedModulesFolder();
        if (!downloaded.IsEmpty())
            folders.push_back(downloaded);
        // In a temporary folder every user shares, only a folder of the
        // user's own: any other user could have put it there, or a link.
        const jovString temporary = host->getTempDir();
        if (!temporary.IsEmpty() && jovFileUtils::isOwnPrivateFolder(temporary + "/labs"))
            folders.push_back(temporary + "/labs");
    }
    return folders;
}

bool pathInsideFolders(const jovString &path, const std::vector<jovString> &folders)
{
    const QString target = appRealPath(path);
    if (target.isEmpty())
        return false;
    for (const jovString &folder : folders) {
        if (appLiesBelow(target, appRealPath(folder)))
            return true;
    }
    return false;
}

void logRefusal(Action *action, const jovString &reason)
{
    jovTools::pageaccess::reportRefusal(jovString("Action refused (") + actionOriginName(action->getOrigin()) + "): "
                                        + action->getName() + ": " + reason);
}

jovTools::pagefiles::WriteRoom pageWriteRoom()
{
    const jovString save = ActionManager::host() ? ActionManager::host()->getSaveDir() : jovString();
    return jovTools::pagefiles::WriteRoom{save, moduleFolders()};
}

namespace {

// The judgement of the path with its links resolved: a file a link outside
// the save folder leads to there is one a page could have written too, and
// what resolves outside it is no place for a page's write.
const char *resolvedWriteRefusal(const jovString &path, bool wholeTree = false)
{
    // The path and each folder are resolved once.
    const jovString save = ActionManager::host() ? ActionManager::host()->getSaveDir() : jovString();
    const QString target = appRealPath(path);
    if (!appLiesBelow(target, appRealPath(save)))
        return "a page may change files only inside the save folder";
    for (const jovString &folder : moduleFolders()) {
        // Inside a module folder, the folder itself, or a folder holding it.
        const QString root = appRealPath(folder);
        if (!root.isEmpty() && (root == target || appLiesBelow(target, root) || appLiesBelow(root, target)))
            return "a page may not change the lab module folders";
    }
    if (wholeTree ? jovTools::pageaccess::holdsSecretFile(path) : jovTools::pageaccess::isSecretFile(path))
        return "a page may not change the program's secret files";
    return nullptr;
}

} // namespace

const char *pageWriteRefusal(const jovString &path, bool wholeTree)
{
    // As written first: a link that leads into the save folder counts not.
    if (const char *refusal = jovTools::pagefiles::writeRefusal(path, pageWriteRoom(), wholeTree))
        return refusal;
    return resolvedWriteRefusal(path, wholeTree);
}

bool pageMayWrite(Action *action, const jovString &path, bool wholeTree)
{
    if (action->getOrigin() != ActionOrigin::Page)
        return true;
    const char *refusal = pageWriteRefusal(path, wholeTree);
    if (!refusal)
        return true;
    logRefusal(action, jovString(refusal) + ": " + path);
    return false;
}

bool pageCouldHaveWritten(const jovString &path)
{
    return jovTools::pagefiles::pageCouldHaveWritten(path, pageWriteRoom());
}

bool noteMadeFiles(const std::vector<jovString> &made, const std::vector<jovString> &sources,
                   const std::vector<jovString> &readIn, const std::vector<jovString> &unwritten)
{
    if (made.empty())
        return false;
    const jovTools::pagefiles::WriteRoom room = pageWriteRoom();
    std::vector<jovString> leftOut = made;
    leftOut.insert(leftOut.end(), unwritten.begin(), unwritten.end());
    const bool fromPage = std::any_of(sources.begin(), sources.end(),
                                      [&room](const jovString &source) {
                                          return jovTools::pagefiles::pageCouldHaveWritten(source, room);
                                      })
                          || std::any_of(readIn.begin(), readIn.end(), [&room, &leftOut](const jovString &folder) {
                                 return jovTools::pagefiles::pageCouldHaveWrittenBelow(folder, room, leftOut);
                             });
    for (const jovString &file : made)
        jovTools::pagefiles::noteMadeFile(file, fromPage);
    return fromPage;
}

jovString labQuestionFile(const jovString &baseDir, const jovString &lab)
{
    return baseDir + "/labs/" + lab + "/json/modules-" + lab + "-questions.json";
}

bool isLabQuestionFile(const QString &place)
{
    const jovString base = ActionManager::host() ? ActionManager::host()->getBaseDir() : jovString();
    if (base.IsEmpty() || place.isEmpty())
        return false;
    QString name = QFileInfo(place).fileName();
    if (name.endsWith(QLatin1String(".bak")))
        name.chop(4);
    const QLatin1String head("modules-");
    const QLatin1String tail("-questions.json");
    if (!name.startsWith(head) || !name.endsWith(tail) || name.size() <= head.size() + tail.size())
        return false;
    const jovString lab(name.mid(head.size(), name.size() - head.size() - tail.size()));
    const QString file = appRealPath(labQuestionFile(base, lab));
    return !file.isEmpty() && (place == file || place == file + QLatin1String(".bak"));
}

bool pageMayReadFile(Action *action, const jovString &path, bool wholeTree)
{
    if (action->getOrigin() != ActionOrigin::Page)
        return true;
    const char *refusal =
        jovTools::pagefiles::readRefusal(jovString(jovFileUtils::withoutFileUrl(path)), pageReadFolders(), wholeTree);
    if (!refusal)
        return true;
    logRefusal(action, jovString(refusal) + ": " + path);
    return false;
}

jovString encodeEscapeWords(const jovString &text)
{
    return ActionText::encode(text);
}

std::vector<jovString> loopValues(Action *action, double *tooMany)
{
    if (tooMany)
        *tooMany = 0.0;
    const auto refused = [tooMany](double asked) {
        if (tooMany)
            *tooMany = asked;
        return std::vector<jovString>();
    };
    std::vector<jovString> values;
    const jovString list = appArg(action, "loopvals");
    if (!list.IsEmpty()) {
        jovString delimiter = appArg(action, "loopdelim");
        if (delimiter.IsEmpty())
            delimiter = ",";
        const QByteArray &bytes = list.toByteArray();
        const QByteArray &mark = delimiter.toByteArray();
        // Counted before the values are made: a list of more is refused whole.
        long long parts = 1;
        for (int at = bytes.indexOf(mark); at >= 0; at = bytes.indexOf(mark, at + mark.size()))
            ++parts;
        if (parts > kMaxLoopPasses)
            return refused(double(parts));
        int start = 0;
        for (;;) {
            const int at = bytes.indexOf(mark, start);
            if (at < 0) {
                values.push_back(list.Sub(start));
                break;
            }
            values.push_back(list.Sub(start, at - start));
            start = at + mark.size();
        }
        return values;
    }
    const jovString minText = appArg(action, "loopmin");
    const jovString maxText = appArg(action, "loopmax");
    if (!minText.IsNumber() || !maxText.IsNumber())
        return values;
    const jovString incrText = appArg(action, "loopincr");
    const jovString figuresText = appArg(action, "loopsigfigs");
    const double first = minText.ToDouble();
    const double last = maxText.ToDouble();
    const double step = incrText.IsNumber() ? incrText.ToDouble() : 1.0;
    const int figures = figuresText.IsNumber() ? appWhole(figuresText) : 0;
    // A step of zero or less would never reach the end.
    if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(last) || !std::isfinite(step))
        return values;
    // Each value is reckoned from the first in double precision, so that
    // rounding does not add up over the passes and no whole number a lab
    // could name is lost, and the end gives way by a thousandth of a step,
    // so that rounding cannot drop the last value whatever the values' size
    // or sign.
    const double limit = last + step / 1000.0;
    if (!(first <= limit))
        return values;
    const double passes = std::floor((limit - first) / step) + 1.0;
    if (!(passes <= double(kMaxLoopPasses)))
        return refused(passes);
    for (long long index = 0;; ++index) {
        const double reckoned = first + double(index) * step;
        if (!(reckoned <= limit))
            break;
        if (index == kMaxLoopPasses)
            return refused(passes);
        values.push_back(jovSigFigPrecise(reckoned, figures));
    }
    return values;
}

jovTools::jovDataFormatter *outputLogOf(Action *action)
{
    const jovString id = appArg(action, "id");
    jovTools::jovDataFormatter *formatter = jovTools::jovDataFormatter::getDataFormatter(id);
    if (!formatter) {
        if (ActionManager *manager = ActionManager::instance())
            manager->noteUnknownOutputLog(action, id);
    }
    return formatter;
}

} // namespace appactions

using namespace appactions;

namespace {

// --- data holders, properties, settings and values ---

int actSetDataHolderValue(Action *action)
{
    const jovString name = appArg(action, "action");
    const bool property = name == "setproperty";
    const bool setting = name == "setapplicationsetting";

    jovString id;
    jovString value;
    // What is set from a page's text is the page's text, whoever sets it: it
    // is expanded no further with the lab's rights, and stored as the page's.
    const jovDataHolder::PageTextWatch valueWatch;
    const jovString idValue = appArg(action, "idvalue");
    if (!idValue.IsEmpty()) {
        const int colon = idValue.Find(':');
        if (colon >= 0) {
            id = idValue.Left(colon);
            value = idValue.Sub(colon + 1);
        }
    } else {
        if (setting)
            id = appArg(action, "setting");
        else if (property)
            id = appArg(action, "property");
        else
            id = appArgOr(action, "dataholder", "dh");
        value = appArg(action, "value");
    }
    id = jovDataHolder::replaceDataTagsWithData(id);
    value = valueWatch.tookIn() ? jovDataHolder::expandAsPageText(value)
                                : jovDataHolder::replaceDataTagsWithData(value);

    const jovString replaceIn = appArg(action, "replacein");
    if (!replaceIn.IsEmpty())
        value.Replace(replaceIn, appArg(action, "replaceout"));
    const jovString sigFigs = appArg(action, "sigfigs");
    if (!sigFigs.IsEmpty())
        value = jovSigFig(static_cast<float>(appNumber(value)), appWhole(sigFigs));

    const bool pageText = valueWatch.tookIn();
    if (id.IsEmpty())
        return 0;
    // Nor does the holder of such a key come into being for a page.
    if (action->getOrigin() == ActionOrigin::Page && jovTools::pageaccess::isProtectedKey(id)) {
        logRefusal(action, jovString("a page may not set the settings, properties and data holders the program "
                                     "reads: ")
                               + id);
        return 1;
    }
    if (setting) {
        jovTools::ApplicationSettings::setValue(id, value, pageText);
    } else if (property) {
        jovTools::jovProperty::setPropertyValue(id, value, pageText);
    } else if (jovDataHolder *holder = jovDataHolder::getDataHolder(id, appArg(action, "group"), true)) {
        // Marked first, as the registry's setters mark: a holder takes the
        // value in as whose it is.
        holder->markWriter(pageText);
        holder->setData(value);
    }
    return 0;
}

int actDataHolderMath(Action *action)
{
    const jovString holder = appArg(action, "dataholder");
    double x = appNumber(jovDataHolder::getDataHolderValue(holder, ""));
    const jovString add = appArg(action, "add");
    const jovString subtract = appArg(action, "subtract");
    const jovString multiply = appArg(action, "multiply");
    const jovString divide = appArg(action, "divide");
    const jovString exponent = appArg(action, "exponent");
    if (!add.IsEmpty())
        x += appNumber(add);
    if (!subtract.IsEmpty())
        x -= appNumber(subtract);
    if (!multiply.IsEmpty())
        x *= appNumber(multiply);
    if (!divide.IsEmpty())
        x /= appNumber(divide);
    if (!exponent.IsEmpty())
        x = jovPow(static_cast<float>(x), static_cast<float>(appNumber(exponent)));
    const jovString sigFigs = appArg(action, "sigfigs");
    const jovString text = jovSigFig(static_cast<float>(x), sigFigs.IsEmpty() ? 4 : appWhole(sigFigs));
    jovString result = appArg(action, "resultdataholder");
    if (result.IsEmpty())
        result = holder;
    jovDataHolder::setDataHolderValue(result, text, "");
    return 0;
}

int actRegexp(Action *action)
{
    const QRegExp pattern(QString::fromLatin1(appArg(action, "regexp").toByteArray()), Qt::CaseSensitive);
    const jovString target = appArgOr(action, "capturedh", "capturedataholder");
    if (!pattern.isValid() || pattern.indexIn(appArg(action, "string").toQString()) < 0) {
        jovDataHolder::setDataHolderValue(target, "", "");
        return 1;
    }
    jovDataHolder::setDataHolderValue(target, jovString(pattern.cap(pattern.captureCount())), "");
    return 0;
}

int actXmlValue(Action *action)
{
    const jovString file = appArg(action, "file");
    std::unique_ptr<jovTools::jovXMLElement> root;
    bool pagesFile = false;
    const jovString path(jovFileUtils::withoutFileUrl(file));
    // A file refused to a page counts as no file.
    if (!file.IsEmpty() && pageMayReadFile(action, path)) {
        PageReads reads(action);
        root.reset(jovTools::jovXMLElement::createFromFile(file));
        if (!reads.passed())
            root.reset();
        pagesFile = root && pageCouldHaveWritten(path);
    }
    if (!root) {
        const jovString text = appArg(action, "xml");
        if (!text.IsEmpty())
            root.reset(jovTools::jovXMLElement::createFromString(text, false, false));
    }
    const jovString target = appArg(action, "valuedh");
    jovTools::jovXMLElement *found =
        root ? jovTools::jovXMLElement::getFirstChildFromPath(root.get(), appArg(action, "element")) : nullptr;
    if (!found) {
        jovDataHolder::setDataHolderValue(target, "", "");
        return 1;
    }
    // A file where pages write may be a page's: its value stays the page's data.
    jovDataHolder::setValueTakenIn(target, found->getValue(false), "", pagesFile);
    return 0;
}

int actSetSimValue(Action *action)
{
    jovTools::jovValueOwner *owner = jovTools::jovValueOwner::getValueOwner(appArg(action, "valueOwner"));
    if (!owner)
        return 1;
    const int index = appWhole(appArg(action, "valueIndex"));
    if (index < 0 || index >= owner->getValueCount())
        return 1;
    jovTools::jovValue *value = owner->getValueByIndex(index);
    if (!value)
        return 1;
    jovString text = appArg(action, "value");
    return value->setValue(&text, "string") ? 0 : 1;
}

// --- loops, events, the main thread ---

// The text split at each place of the macro (the pieces between them).
std::vector<jovString> piecesAround(const jovString &text, const jovString &macro)
{
    std::vector<jovString> pieces;
    const QByteArray &bytes = text.toByteArray();
    const QByteArray &mark = macro.toByteArray();
    int from = 0;
    for (int at = bytes.indexOf(mark); at >= 0 && !mark.isEmpty(); at = bytes.indexOf(mark, from)) {
        pieces.push_back(text.Sub(from, at - from));
        from = at + mark.size();
    }
    pieces.push_back(from == 0 ? text : text.Sub(from));
    return pieces;
}

// The words of one argument of a loop's pass, put together from what each
// piece reads as and the words that stand for it. Where a page's text meets
// the text beside it, the two never form a tag that neither holds: the join
// is broken as a page's own text is (jovDataHolder::inertText), with a
// zero-width space.
class JoinedWords
{
public:
    void add(const jovString &reads, const jovString &words)
    {
        const QByteArray &bytes = reads.toByteArray();
        if (bytes.isEmpty())
            return;
        const QByteArray joined = mTail + bytes.left(2);
        for (int at = std::max(0, mTail.size() - 2); at < mTail.size(); ++at) {
            if (joined.mid(at, 3) == "$$_") {
                mWords += kBreak;
                mTail = QByteArray(kBreak).right(2);
                break;
            }
        }
        mWords += words;
        mTail = (mTail + bytes.right(2)).right(2);
    }
    const jovString &words() const { return mWords; }

private:
    static constexpr const char *kBreak = "\xe2\x80\x8b";
    jovString mWords;
    // The last bytes of what the words read as.
    QByteArray mTail;
};

// A lab's argument of at least this many bytes is kept once for all the
// passes of its loop instead of spelt into each.
const int kKeptOnceFrom = 4096;

// A text written as the builder writes a value, for words that stand beside
// other written words: an underscore at either end is written as a word too,
// so that no escape word or tag forms across a join.
jovString writtenForJoin(const jovString &text)
{
    jovString written = ActionText::encode(text);
    if (written.StartsWith("_"))
        written = jovString("UNDERSCORE_CHAR") + written.Sub(1);
    if (!written.IsEmpty() && written.Last() == '_')
        written = written.Left(written.Length() - 1) + "UNDERSCORE_CHAR";
    return written;
}

// How many characters the reader takes off each end of a lab's text
// written with ActionText::encodeTrimmed (ActionText::trimmedAtEnds), and
// its length: the text is blank when the first count is its length.
struct TrimmedEnds
{
    int front = 0;
    int back = 0;
    int length = 0;
    bool blank() const { return front == length; }
};

TrimmedEnds trimmedEndsOf(const jovString &text)
{
    const QByteArray &bytes = text.toByteArray();
    TrimmedEnds ends;
    ends.length = bytes.size();
    while (ends.front < ends.length && ActionText::trimmedAtEnds(bytes[ends.front]))
        ++ends.front;
    while (ends.back < ends.length - ends.front && ActionText::trimmedAtEnds(bytes[ends.length - 1 - ends.back]))
        ++ends.back;
    return ends;
}

// An argument of the loop's action: its key (as each pass's text writes
// it), its text, whether it took in a page's text, and its pieces between the
// loop's macros.
struct LoopArgument
{
    jovString key;
    jovString value;
    bool pages = false;
    std::vector<jovString> pieces;
    // For a page's text, or a lab's text a page's value goes into: the words
    // that stand for each of its pieces in every pass (the tags of a page's
    // pieces; the lab's own pieces encoded).
    std::vector<jovString> words;
    // For the lab's own text: what the reader takes off the ends of each piece.
    std::vector<TrimmedEnds> ends;
    // For a long text of the lab's own, kept once (see ownWords): the pieces
    // written, and the tags of the pieces as kept, by piece and by the ends
    // taken off.
    bool keptOnce = false;
    std::vector<jovString> written;
    std::map<size_t, jovString> keptTags;
};

// The text one pass gives a lab's argument of the loop's action, as the
// reader reads it: the argument's pieces with the pass's value between each
// two, less what the reader takes off the ends of a lab's text. Every road
// of the lab's own argument, short or kept once, plain or queued, gives the
// pass this text. `part` is called for each part of it in order: the index of
// the part (even: the piece of half that index; odd: the value), and where
// the text takes it from and to.
template <class Part>
void passText(const LoopArgument &argument, const jovString &value, Part part)
{
    const size_t count = 2 * argument.pieces.size() - 1;
    const TrimmedEnds valueEnds = trimmedEndsOf(value);
    const auto endsAt = [&](size_t at) -> const TrimmedEnds & {
        return at % 2 == 1 ? valueEnds : argument.ends[at / 2];
    };
    size_t first = 0;
    while (first < count && endsAt(first).blank())
        ++first;
    if (first == count)
        return;
    size_t last = count - 1;
    while (endsAt(last).blank())
        --last;
    for (size_t at = first; at <= last; ++at) {
        const TrimmedEnds &ends = endsAt(at);
        part(at, at == first ? ends.front : 0, at == last ? ends.length - ends.back : ends.length);
    }
}

// The part of a pass's text (see passText).
const jovString &passPart(const LoopArgument &argument, const jovString &value, size_t at)
{
    return at % 2 == 1 ? value : argument.pieces[at / 2];
}

// The words of a lab's argument kept once, for one pass: the pass's text
// (passText), each piece of it a tag of the loop's table.
jovString ownWords(LoopArgument &argument, const jovString &value, jovTools::PageTextTable &texts)
{
    jovString words;
    passText(argument, value, [&](size_t at, int from, int to) {
        const jovString &whole = passPart(argument, value, at);
        const bool all = from == 0 && to == whole.Length();
        if (at % 2 == 1) {
            words += writtenForJoin(all ? whole : whole.Sub(from, to - from));
            return;
        }
        // A piece is taken whole, or less what the reader takes off the end
        // of the text it begins or ends: kept once for each.
        const size_t key = at * 4 + (from > 0 ? 2 : 0) + (to < whole.Length() ? 1 : 0);
        auto kept = argument.keptTags.find(key);
        if (kept == argument.keptTags.end()) {
            const jovString written = all ? argument.written[at / 2] : writtenForJoin(whole.Sub(from, to - from));
            kept = argument.keptTags.emplace(key, to == from ? jovString() : texts.keepWritten(written)).first;
        }
        words += kept->second;
    });
    return words;
}

// The pass's text of a lab's argument that is not kept once (passText).
jovString ownText(const LoopArgument &argument, const jovString &value)
{
    jovString text;
    passText(argument, value, [&](size_t at, int from, int to) {
        const jovString &whole = passPart(argument, value, at);
        text += from == 0 && to == whole.Length() ? whole : whole.Sub(from, to - from);
    });
    return text;
}

// Whether a lab's argument is long enough to be kept once, and each pass's
// text of it still fits what an expansion may hold; if so, its pieces are
// written for it.
bool keepsOnce(LoopArgument &argument, const std::vector<jovString> &values)
{
    if (argument.value.Length() < kKeptOnceFrom)
        return false;
    long long longest = 0;
    for (const jovString &value : values)
        longest = std::max<long long>(longest, writtenForJoin(value).Length());
    long long bytes = longest * static_cast<long long>(argument.pieces.size() - 1);
    std::vector<jovString> written;
    for (const jovString &piece : argument.pieces) {
        written.push_back(writtenForJoin(piece));
        bytes += written.back().Length();
    }
    if (bytes > jovDataHolder::maxExpandedBytes())
        return false;
    argument.keptOnce = true;
    argument.written = std::move(written);
    return true;
}

// A loop asking more passes than a loop performs: refused, and told.
int refuseLoop(Action *action, double asked)
{
    // Shown as it is: the place may hold a page's words.
    const jovString line = jovDataHolder::inertText(
        jovString("Action refused (") + actionOriginName(action->getOrigin()) + "): loop: it asks for "
        + jovString(QByteArray::number(asked, 'f', 0)) + " passes; a loop performs at most "
        + jovString::stringFromInt(int(kMaxLoopPasses)) + " passes" + ActionManager::placeOf(action));
    jovTools::pageaccess::reportRefusal(line);
    // The lab's own loop refused is told where the student sees it; a page's
    // is not, as a page could fill the screen so.
    if (action->getOrigin() != ActionOrigin::Page)
        jovTools::jovPrompt::alert("Action Loops", line);
    return 1;
}

int actLoop(Action *action)
{
    const jovDataHolder::PageTextWatch valuesWatch;
    double tooMany = 0.0;
    const std::vector<jovString> values = loopValues(action, &tooMany);
    if (tooMany > 0.0)
        return refuseLoop(action, tooMany);
    if (values.empty())
        return 0;
    // Every value of a loop over a page's text is the page's text.
    const bool pageValues = valuesWatch.tookIn();
    jovString macro = appArg(action, "loopvalmacro");
    if (macro.IsEmpty())
        macro = "LOOP_VAL";

    // A page's text goes into the text of the loop's actions as a tag naming
    // it in their page's texts (jovTools::PageTextTable), which every one of
    // them, and every copy a queue makes, shares: kept once, before the
    // first is performed, however many passes name it. So does a long text
    // of the lab's own, as its words.
    const auto texts = std::make_shared<jovTools::PageTextTable>();
    static const char *const skipped[] = {"action", "loopvals", "loopmin", "loopmax", "loopincr", "loopvaldelim"};
    jovString name;
    std::vector<LoopArgument> arguments;
    bool anyPages = false;
    for (const auto &entry : action->argumentMap()) {
        const jovString &key = entry.first;
        if (std::any_of(std::begin(skipped), std::end(skipped), [&key](const char *skip) { return key == skip; }))
            continue;
        const jovDataHolder::PageTextWatch argumentWatch;
        const jovString value = action->getArgumentValue(key, true);
        if (key == "loopaction") {
            name = value;
            continue;
        }
        arguments.emplace_back();
        LoopArgument &argument = arguments.back();
        argument.key = key;
        argument.value = value;
        argument.pages = argumentWatch.tookIn();
        argument.pieces = piecesAround(value, macro);
        const bool pagesValueIn = pageValues && argument.pieces.size() > 1;
        anyPages = anyPages || argument.pages || pagesValueIn;
        if (argument.pages) {
            for (const jovString &piece : argument.pieces)
                argument.words.push_back(piece.IsEmpty() ? piece : texts->keep(piece));
        } else if (pagesValueIn) {
            // The lab's own words around a page's value are encoded, its key with them.
            argument.key = ActionText::encode(key);
            for (const jovString &piece : argument.pieces)
                argument.words.push_back(ActionText::encodeTrimmed(piece));
        } else {
            for (const jovString &piece : argument.pieces)
                argument.ends.push_back(trimmedEndsOf(piece));
            keepsOnce(argument, values);
        }
    }
    std::vector<jovString> valueTags;
    if (pageValues && anyPages) {
        valueTags.reserve(values.size());
        for (const jovString &value : values)
            valueTags.push_back(texts->keep(value));
    }
    const jovString head = jovString("action=") + ActionText::encode(name);
    for (size_t index = 0; index < values.size(); ++index) {
        const jovString &value = values[index];
        // A page's value goes in as its tag; the lab's, in a page's text,
        // goes in encoded, as it stands. Only the words of a page's text or
        // of a page's value (anyPages) take it.
        const jovString valueWord =
            !anyPages ? jovString() : pageValues ? valueTags[index] : ActionText::encode(value);
        // Each value goes back into the action text through the builder, the
        // loop's value put in first: it stays the value of its one argument.
        ActionText text = ActionText::given(head);
        for (LoopArgument &argument : arguments) {
            if (!argument.words.empty()) {
                JoinedWords filled;
                filled.add(argument.pieces.front(), argument.words.front());
                for (size_t piece = 1; piece < argument.pieces.size(); ++piece) {
                    filled.add(value, valueWord);
                    filled.add(argument.pieces[piece], argument.words[piece]);
                }
                text.words((jovString("*") + argument.key + "=" + filled.words()).toCString());
            } else if (argument.keptOnce) {
                text.words((jovString("*") + argument.key + "=" + ownWords(argument, value, *texts)).toCString());
            } else {
                // the lab's text, its list's values with it: read as it is
                text.argTrimmed(argument.key.toCString(), ownText(argument, value));
            }
        }
        ActionManager::PerformAction(text, nullptr, false, action->getOrigin(), jovString(),
                                     texts->size() > 0 ? texts : nullptr);
    }
    return 0;
}

int actBlockMainThread(Action *action)
{
    const double seconds = appNumber(appArg(action, "seconds"));
    const double millis = seconds * 1000.0;
    const qint64 wait = millis > 0.0 ? static_cast<qint64>(std::min(millis, 24.0 * 3600.0 * 1000.0)) : 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < wait) {
    }
    return 0;
}

// --- data packets and output logs ---

int actSendData(Action *action)
{
    const jovString to = appArg(action, "to");
    const jovString from = appArg(action, "from");
    const jovString data = appArg(action, "data");
    const jovString file = appArgOr(action, "fromfile", "file");
    const bool clearPrevious = appYes(appArg(action, "clearprevious"));
    jovTools::jovDataPacketReceiver *receiver = jovTools::jovDataPacketReceiver::getDataPacketReceiver(to);
    if (!receiver)
        return 1;

    if (!from.IsEmpty()) {
        jovTools::jovDataPacket packet;
        if (jovTools::jovDataPacketSource *source = jovTools::jovDataPacketSource::getDataPacketSource(from))
            source->getCurrentDataValues(packet);
        receiver->receiveDataPacket(packet, clearPrevious);
        return 0;
    }
    if (!data.IsEmpty()) {
        jovTools::jovDataPacket packet(data);
        receiver->receiveDataPacket(packet, clearPrevious);
        return 0;
    }
    if (file.IsEmpty())
        return 0;

    if (!jovFileUtils::fileExists(file)) {
        jovTools::jovPrompt::alert(jovString("senddata: Unable to locate file: ") + file, "");
        return 0;
    }
    jovString tags = appArgOr(action, "datatags", "filedatatags");
    if (tags.IsEmpty())
        tags = "x,y";
    bool header = appYes(appArg(action, "ignorefirstrow"));
    jovString delimiterText = appArgOr(action, "delimiter", "filedelimiter");
    delimiterText.Replace(jovString("TAB"), jovString("\t"));
    const char delimiter = delimiterText.IsEmpty() ? ',' : delimiterText.GetChar(0);

    if (!pageMayReadFile(action, file))
        return 1;
    jovString path = file;
    jovString text;
    PageReads reads(action);
    const bool read = jovTools::jovTextFile::readTextFromFile(path, &text);
    if (!reads.passed())
        return 1;
    // A file where pages write may be a page's: so is what its data fills.
    if (read && pageCouldHaveWritten(file))
        jovDataHolder::notePageTextRead();
    if (!read) {
        if (QFileInfo(jovFileUtils::withoutFileUrl(file)).isFile() && QFileInfo(jovFileUtils::withoutFileUrl(file)).size() == 0) {
            jovTools::jovPrompt::alert(jovString("senddata: No data found in file: ") + file, "");
            return 1;
        }
        jovTools::jovPrompt::alert(jovString("senddata: Unable to read data from file: ") + file, "");
        return 0;
    }
    if (text.IsEmpty()) {
        jovTools::jovPrompt::alert(jovString("senddata: No data found in file: ") + file, "");
        return 1;
    }

    const QByteArray delimiterBytes(1, delimiter);
    QByteArray bytes = text.toByteArray();
    bytes.replace('\r', '\n');
    const QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.first().left(5).toLower() == "tags:") {
        tags = jovString(lines.first().mid(5));
        header = true;
    }
    std::vector<jovString> tagList;
    for (const QByteArray &tag : tags.toByteArray().split(delimiter))
        tagList.emplace_back(tag);

    jovTools::jovDataPacket packet;
    for (int i = header ? 1 : 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(delimiter);
        // Values beyond the last tag have no column to go to and are left out.
        for (int j = 0; j < fields.size() && j < static_cast<int>(tagList.size()); ++j)
            packet.addData(static_cast<float>(appNumber(jovString(fields[j]))), tagList[static_cast<size_t>(j)]);
    }
    receiver->receiveDataPacket(packet, clearPrevious);
    return 0;
}

int actDoCalculation(Action *action)
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    jovTools::jovCalculatorManager::doCalc(appArg(action, "id"));
    if (gui)
        QGuiApplication::restoreOverrideCursor();
    return 0;
}

int actEnableDataFormatter(Action *action)
{
    jovTools::jovDataFormatter *formatter = outputLogOf(action);
    if (!formatter)
        return 1;
    formatter->setEnabled(!(appArg(action, "enabled").ToLower().GetChar(0) == 'f'));
    return 0;
}

int actAddLogMessage(Action *action)
{
    jovTools::jovDataFormatter *formatter = outputLogOf(action);
    const jovString message = appArg(action, "message");
    if (!formatter || message.IsEmpty())
        return 1;
    auto *packet = new jovTools::jovDataPacket();
    packet->addData(message, jovTools::jovDataPacket::kDefaultKey);
    // A page's line, or one that took in a page's text, is the page's
    // wherever the log writes it.
    const bool pageText = action->getOrigin() == ActionOrigin::Page || jovDataHolder::landsAsPageText();
    formatter->addData(new jovTools::jovDataFormatter::Row{packet}, pageText);
    return 0;
}

int actClearFormatterData(Action *action)
{
    jovTools::jovDataFormatter *formatter = outputLogOf(action);
    if (!formatter)
        return 1;
    const jovString dataOnly = appArg(action, "dataonly");
    formatter->clearFormatterData(dataOnly.IsEmpty() ? true : appYes(dataOnly));
    return 0;
}

int actDeleteFormatter(Action *action)
{
    jovTools::jovDataFormatter::deleteFormatter(appArg(action, "id"));
    return 0;
}

// --- files, modules and processes ---

bool appRemovePath(const jovString &path)
{
    return jovFileUtils::isDir(path) ? jovFileUtils::removeDirectory(path) : jovFileUtils::remove(path);
}

int actFileExists(Action *action)
{
    const jovString file = appArg(action, "file");
    const jovString result = appArg(action, "resultdh");
    // A page learns only of what pages read, judged on what its name opens:
    // anything else is absent to it.
    bool exists = false;
    bool folder = false;
    if (action->getOrigin() == ActionOrigin::Page) {
        exists = !file.IsEmpty() && jovTools::pagefiles::existsForPage(file, pageReadFolders(), &folder);
    } else {
        exists = !file.IsEmpty() && jovFileUtils::fileExists(file);
        folder = exists && jovFileUtils::isDir(file);
    }
    if (!result.IsEmpty())
        jovDataHolder::setDataHolderValue(result, exists ? "true" : "false", "");
    jovDataHolder::setDataHolderValue(result + "-IsDir", folder ? "true" : "false", "");
    return 0;
}

int actDeleteFile(Action *action)
{
    const jovString file = appArg(action, "file");
    const bool feedback = appYes(appArg(action, "feedback"));
    if (!pageMayWrite(action, file, true))
        return 1;
    if (appYes(appArg(action, "prompt"))
        && !jovTools::jovPrompt::askYesNoQuestion("Delete?", "Are you sure you want to delete the file?", true))
        return 1;
    if (!file.IsEmpty() && jovFileUtils::fileExists(file)) {
        PageWrites writes(action);
        const bool removed = appRemovePath(file);
        if (!writes.passed())
            return 1;
        // Whatever stays is a failure, told as one.
        const bool failed = !removed || jovFileUtils::fileExists(file);
        if (feedback) {
            if (failed)
                jovTools::jovPrompt::alert(jovString("Delete failed for: ") + file, "");
            else
                jovTools::jovPrompt::alert(file + " deleted", "");
        }
        if (failed)
            return 1;
    } else if (feedback) {
        jovTools::jovPrompt::alert(file + " does not exist.", "");
    }
    return 0;
}

int actCreateDir(Action *action)
{
    const jovString dir = appArg(action, "dir");
    if (dir.IsEmpty())
        return 0;
    const char mode = appArg(action, "deleteexisting").ToLower().GetChar(0);
    const bool replace = (mode == 't' || mode == 'p') && jovFileUtils::fileExists(dir);
    if (!pageMayWrite(action, dir, replace))
        return 1;
    PageWrites writes(action);
    if (replace) {
        if (mode == 't'
            || jovTools::jovPrompt::askYesNoQuestion("Delete?", "Are you sure you want to delete the existing version first?",
                                                     true))
            appRemovePath(dir);
    }
    jovFileUtils::createDir(dir);
    if (!writes.passed())
        return 1;
    // Whatever the making answered, no folder there afterwards is a failure.
    return jovFileUtils::isDir(dir) ? 0 : 1;
}

// A module name is one folder name: no path separators, no steps up.
bool appIsPlainModuleName(const jovString &name)
{
    return !name.IsEmpty() && name.Find('/') < 0 && name.Find('\\') < 0 && name.Find(jovString(".."), true) < 0;
}

int actDeleteModule(Action *action)
{
    // The program's own folder, never one a value names.
    const jovString folder = downloadedModulesFolder();
    if (folder.IsEmpty()) {
        logRefusal(action, "no folder of downloaded modules");
        return 1;
    }
    jovString module = appArg(action, "module");
    if (module.IsEmpty()) {
        std::vector<jovString> names = jovFileUtils::getDirContents(folder, true, false, jovString());
        std::vector<jovString> folders;
        for (const jovString &name : names) {
            const jovString base = name.AfterLast('/', false);
            if (!(base == ".") && !(base == ".."))
                folders.push_back(base);
        }
        std::sort(folders.begin(), folders.end(), [](const jovString &a, const jovString &b) {
            return a.toQString().compare(b.toQString(), Qt::CaseInsensitive) < 0;
        });
        const QStringList zips = QDir(folder.toQString()).entryList(QStringList() << QStringLiteral("*.zip"), QDir::Files);
        for (const QString &zip : zips) {
            const jovString base(zip.left(zip.lastIndexOf(QLatin1String(".zip"))));
            if (std::find(folders.begin(), folders.end(), base) == folders.end())
                folders.push_back(base);
        }
        jovString options;
        for (size_t i = 0; i < folders.size(); ++i)
            options += (i ? jovString(",") : jovString()) + ActionText::encode(folders[i]);
        jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "", "");
        ActionManager::PerformAction(
            jovString("action=promptuser*text=Delete Lab/Chapter:*combobox=true*sort=true*options=") + options, nullptr,
            false, action->getOrigin());
        module = jovTools::programkeys::holder("PROMPT_USER_RESPONSE");
        if (module.IsEmpty())
            return 0;
    }
    if (!appIsPlainModuleName(module)
        || !pathInsideFolders(folder + "/" + module, std::vector<jovString>{folder})) {
        logRefusal(action, jovString("not a downloaded module: ") + module);
        return 1;
    }
    // The answer holder starts empty, so that an answer left from an earlier
    // question never stands for this one.
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "", "");
    ActionManager::PerformAction(
        ActionText("promptuser").words("*options=Cancel,Delete").arg("text", jovString("\t\t") + module + "?"), nullptr,
        false, action->getOrigin());
    if (jovTools::programkeys::holder("PROMPT_USER_RESPONSE") == "Delete") {
        const jovString path = folder + "/" + module;
        const jovString zip = path + ".zip";
        if (jovFileUtils::fileExists(path) && pathInsideFolders(path, std::vector<jovString>{folder}))
            jovFileUtils::removeDirectory(path);
        if (jovFileUtils::fileExists(zip) && pathInsideFolders(zip, std::vector<jovString>{folder}))
            jovFileUtils::remove(zip);
    }
    return 0;
}

int actTextFile(Action *action)
{
    jovString path = appArg(action, "path");
    // A file written from a page's text holds the page's text for every
    // reader, also after a restart (pagefiles::notePageTextFile).
    const jovDataHolder::PageTextWatch textWatch;
    const jovString writeText = appArg(action, "writetext");
    const jovString appendText = appArgOr(action, "appendtext", "appendText");
    const bool pagesText = textWatch.tookIn();
    const jovString readHolder = appArgOr(action, "readdataholder", "readdh");
    const bool writes = !writeText.IsEmpty() || !appendText.IsEmpty();

    if (path.IsEmpty() || path.StartsWith("default:")) {
        jovString start = ActionManager::host() ? ActionManager::host()->getSaveDir() : jovString();
        if (path.StartsWith("default:")) {
            const jovString name = path.Sub(8);
            if (name.Find('/') >= 0)
                start = name;
            else if (!name.IsEmpty())
                start = start + "/" + name;
        }
        path = jovTools::jovPrompt::askForFile(writes, "Choose File", start, "", false, false);
    }
    // Read and written alike without the file-address prefix.
    path = jovString(jovFileUtils::withoutFileUrl(path));
    if (path.IsEmpty())
        return 1;
    if (writes && !pageMayWrite(action, path))
        return 1;

    if (writes) {
        const bool existed = QFileInfo::exists(path.toQString());
        PageWrites pageWrites(action);
        // A write or an append that fails is told as a failure; an append
        // is made whole or not at all.
        bool written = true;
        if (!writeText.IsEmpty()) {
            jovString target = path;
            jovString text = writeText;
            written = jovTools::jovTextFile::writeTextToFile(target, text);
        }
        if (!appendText.IsEmpty()) {
            const QString target = path.toQString();
            jovFileUtils::createDir(jovString(QFileInfo(target).absolutePath()));
            written = jovTools::pagefiles::appendFile(target, appendText.toByteArray()) && written;
        }
        // Written whole (or made anew) from the lab's own text, it is the
        // lab's again.
        if (pagesText)
            jovTools::pagefiles::notePageTextFile(path);
        else if (written && (!writeText.IsEmpty() || !existed))
            jovTools::pagefiles::forgetPageTextFile(path);
        if (!pageWrites.passed() || !written)
            return 1;
    }
    if (!readHolder.IsEmpty()) {
        // Refused, the holder reads as it would for a missing file: empty.
        if (!pageMayReadFile(action, path)) {
            jovDataHolder::setDataHolderValue(readHolder, "", "");
            return 1;
        }
        jovString source = path;
        jovString text;
        PageReads reads(action);
        const bool read = jovTools::jovTextFile::readTextFromFile(source, &text);
        if (!reads.passed()) {
            jovDataHolder::setDataHolderValue(readHolder, "", "");
            return 1;
        }
        // A file where pages write may be a page's: its text stays the page's
        // data in the holder, whoever reads it.
        if (read)
            jovDataHolder::setValueTakenIn(readHolder, text, "", pageCouldHaveWritten(path));
    }
    return 0;
}

int actXslt(Action *action)
{
    jovString source = appArg(action, "source");
    jovString transform = appArg(action, "transform");
    std::map<jovString, jovString> parameters;
    const jovString bindings = appArg(action, "bindvars");
    for (const QByteArray &part : bindings.toByteArray().split('#')) {
        if (part.isEmpty())
            continue;
        const int equals = part.indexOf('=');
        if (equals < 0)
            parameters[jovString()] = jovString();
        else
            parameters[jovString(part.left(equals))] = jovString(part.mid(equals + 1));
    }
    jovTools::jovXMLUtils xslt;
    {
        PageReads reads(action);
        const jovString output = appArg(action, "outputdataholder");
        xslt.performXslt(source, transform, output, parameters);
        if (!reads.passed()) {
            // Nothing of a transformation that was refused a file is kept.
            jovDataHolder::setDataHolderValue(output, "", "");
            return 1;
        }
    }
    const jovString postCombo = appArg(action, "postcombo");
    if (!postCombo.IsEmpty())
        ActionManager::PerformAction(ActionText("comboaction").arg("id", postCombo), nullptr, false,
                                     action->getOrigin());
    return 0;
}

int actZip(Action *action)
{
    const jovString archive = appArg(action, "archive");
    const jovString extractDir = appArg(action, "extractdir");
    if (!extractDir.IsEmpty()) {
        // Judged as unzip takes them, a file address included.
        if (!pageMayWrite(action, extractDir) || !pageMayReadFile(action, archive))
            return 1;
        // Every file the archive puts in the folder, as read from the very
        // archive that is unpacked, is one the page may write.
        jovTools::jovZipUtils::Approval approve;
        bool refused = false;
        if (action->getOrigin() == ActionOrigin::Page) {
            approve = [action, &extractDir, &refused](const std::vector<jovTools::jovZipEntry> &entries) {
                for (const jovTools::jovZipEntry &entry : entries) {
                    if (!pageMayWrite(action, extractDir + "/" + entry.path)) {
                        refused = true;
                        return false;
                    }
                }
                return true;
            };
        }
        PageReads reads(action);
        PageWrites writes(action);
        jovTools::jovZipUtils::unzip(archive, extractDir, approve);
        if (!reads.passed() || !writes.passed() || refused)
            return 1;
    } else if (!archive.IsEmpty()) {
        // A page packs only what it may read: inside the folders pages read
        // in, no secret file anywhere below, each file judged as it is read.
        const jovString target = appArg(action, "target");
        if (!pageMayWrite(action, archive) || !pageMayReadFile(action, target, true))
            return 1;
        PageReads reads(action);
        PageWrites writes(action);
        jovTools::jovZipUtils::zip(archive, target);
        if (!reads.passed()) {
            // Nothing of a refused pack is kept.
            jovFileUtils::remove(jovString(jovFileUtils::withoutFileUrl(archive)));
            return 1;
        }
        if (!writes.passed())
            return 1;
    }
    return 0;
}

const char *appProcessErrorText(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart: return "failed to start\n";
    case QProcess::Crashed: return "crash\n";
    case QProcess::Timedout: return "timeout\n";
    case QProcess::ReadError: return "read error\n";
    case QProcess::WriteError: return "write error\n";
    default: return "unknown error\n";
    }
}

// The command is split into the program and its arguments after its tags
// are expanded; a page's text stays inside the one argument it lands in,
// also where it lands through the lab's own values, whose text around it
// splits as the lab wrote it. While the command is expanded, each page's
// text is kept aside and a mark without blanks or quotes stands in its
// place; the marks are put back once the command is split.
struct ProcessCommand
{
    jovString text;                 // with the values put back, as it is logged
    QStringList parts;              // the program and its arguments
};

ProcessCommand processCommand(Action *action)
{
    PageTextsAside aside;
    jovString marked;
    {
        const jovDataHolder::PageValueFilter keepAside(aside.keeper());
        marked = appArg(action, "cmd");
    }
    const auto putBack = [&aside](const QString &text) {
        return aside.putBack(text, [](const jovString &value) { return value.toQString(); });
    };
    ProcessCommand command;
    command.text = jovString(putBack(marked.toQString()));
    for (const QString &part : QProcess::splitCommand(marked.toQString()))
        command.parts.push_back(aside.empty() ? part : putBack(part));
    return command;
}

int actRunProcess(Action *action)
{
    if (action->getOrigin() == ActionOrigin::Page) {
        logRefusal(action, "a page may not start processes");
        return 1;
    }
    const ProcessCommand parsed = processCommand(action);
    const jovString &command = parsed.text;
    jovString log = jovString("process call: \n") + command + "\n\n";
    std::printf("%s\n\n", command.toCString());
    std::fflush(stdout);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process, &QProcess::started, [&log]() { log += "Process started\n"; });
    QObject::connect(&process, &QProcess::errorOccurred, [&log](QProcess::ProcessError error) {
        log += jovString("Process error: ") + appProcessErrorText(error);
    });
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [&log, &process](int code, QProcess::ExitStatus status) {
                         log += jovString("Process finished with exit code: ") + jovString::stringFromInt(code)
                                + " and exit status: " + (status == QProcess::NormalExit ? "normal\n" : "crashed\n");
                         log += "Process output:\n";
                         log += jovString(process.readAll());
                     });

    int result = 1;
    QStringList parts = parsed.parts;
    if (parts.isEmpty()) {
        log += "Process error: failed to start\n";
        log += "\t...ERROR: Unable to start process.\n ";
    } else {
        const QString program = parts.takeFirst();
        process.start(program, parts, QIODevice::ReadWrite);
        if (!process.waitForStarted(30000)) {
            log += "\t...ERROR: Unable to start process.\n ";
        } else if (process.waitForFinished(60000)) {
            log += "\t...finished\n";
            result = 0;
        } else {
            log += "\t...ERROR: Error or timeout for process.\n";
        }
    }
    jovDataHolder::setDataHolderValue(appArg(action, "outputdh"), log, "");
    if (process.state() != QProcess::NotRunning) {
        QObject::disconnect(&process, nullptr, nullptr, nullptr);
        process.kill();
        process.waitForFinished(1000);
    }
    return result;
}

} // namespace

void registerApplicationActions()
{
    // Where pages write, for the write scopes made without an action (a
    // page's trait exports, printed pages).
    jovTools::pagefiles::setWriteRoom(&pageWriteRoom);
    // The files outside it whose content a page chooses.
    jovTools::pagefiles::setPageChosenFiles(&isLabQuestionFile);
    // The list of files written from a page's text, beside the settings
    // file (one of the program's secret files, as its name says).
    jovTools::pagefiles::setPageTextFileList(
        [] { return jovTools::ApplicationSettings::getApplicationSettingsFilePath() + ".pagefiles"; });
    // The memory of the texts pages put on the clipboard, beside it.
    jovTools::pagefiles::setPageTextMemory(
        [] { return jovTools::ApplicationSettings::getApplicationSettingsFilePath() + ".pagetexts"; });
    Commands::add({
        {"setdataholdervalue", actSetDataHolderValue},
        {"setdataholder", actSetDataHolderValue},
        {"setdh", actSetDataHolderValue},
        {"setproperty", actSetDataHolderValue},
        {"setapplicationsetting", actSetDataHolderValue},
        {"dataholdermath", actDataHolderMath},
        {"regexp", actRegexp},
        {"xmlvalue", actXmlValue},
        {"setsimvalue", actSetSimValue},
        // A page's clearing keeps what pages may not write.
        {"clearapplicationsettings", [](Action *action) {
            if (action->getOrigin() == ActionOrigin::Page)
                jovTools::ApplicationSettings::clearAllBut(&jovTools::pageaccess::isProtectedKey);
            else
                jovTools::ApplicationSettings::clear();
            return 0;
        }},
        {"loop", actLoop},
        {"blockmainthread", actBlockMainThread},
        {"senddata", actSendData},
        {"docalc", actDoCalculation},
        {"enableoutputlog", actEnableDataFormatter},
        {"addlogmessage", actAddLogMessage},
        {"clearoutputlog", actClearFormatterData},
        {"deleteoutputlog", actDeleteFormatter},
        {"fileexists", actFileExists},
        {"deletefile", actDeleteFile},
        {"createdir", actCreateDir},
        {"deletemodule", actDeleteModule},
        {"textfile", actTextFile},
        {"xslt", actXslt},
        {"zip", actZip},
        {"runprocess", actRunProcess},
        // Registered for this performer, carried out by nothing.
        {"test", [](Action *) { return 1; }},
        {"debugprint", [](Action *) { return 0; }},
        {"editwithcodeblocks", [](Action *) { return 0; }},
    });
}

} // namespace vornik
