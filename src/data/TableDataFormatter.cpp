#include "data/TableDataFormatter.h"

#include "action/Script.h"
#include "data/DataSource.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace vornik {

using jovTools::jovDataPacket;
using jovTools::jovOutputStream;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

const char *const kHtmlHead = "<html>\n\t<body>\n\t\t<table title=\"LOGGED DATA\">\n";
const char *const kHtmlFoot = "\t\t</table>\n\t</body>\n</html>\n";

std::vector<TableDataFormatter *> &labFormatters()
{
    static std::vector<TableDataFormatter *> formatters;
    return formatters;
}

// The file names the living logs have taken, as absolute paths.
std::set<QString> &takenLogFiles()
{
    static std::set<QString> names;
    return names;
}

QString logFileKey(const jovString &name)
{
    return QFileInfo(jovTools::jovFileUtils::withoutFileUrl(name)).absoluteFilePath();
}

// Something is there under the name, a link to nothing included.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// True when the value begins with T or t; the default when there is no element.
bool flagValue(jovXMLElement *element, const char *name, bool whenAbsent)
{
    jovXMLElement *child = element->getFirstChild(name);
    if (!child)
        return whenAbsent;
    return child->getValue(false).ToLower().GetChar(0) == 't';
}

// Cell text may hold markup characters; in HTML they are written as entities
// so that the table stays well formed.
jovString escapeHtml(const jovString &value)
{
    if (value.Find('&') < 0 && value.Find('<') < 0 && value.Find('>') < 0)
        return value;
    jovString escaped;
    for (int i = 0; i < value.Length(); ++i) {
        const char c = value.GetChar(i);
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// What an HTML log file looks like before rows are added to it.
enum class HtmlFileState { Missing, EndsWithFoot, Other, Unwritable };

// Takes the closing tags off the end of an HTML log file, so that new rows
// and the closing tags can follow; the file is left alone otherwise.
HtmlFileState dropHtmlFoot(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return HtmlFileState::Missing;
    QFile file;
    if (!jovTools::pagefiles::openForWriting(&file, path, QIODevice::ReadWrite))
        return HtmlFileState::Unwritable;
    const QByteArray foot(kHtmlFoot);
    const qint64 size = file.size();
    if (size < foot.size() || !file.seek(size - foot.size()) || file.read(foot.size()) != foot)
        return HtmlFileState::Other;
    return file.resize(size - foot.size()) ? HtmlFileState::EndsWithFoot : HtmlFileState::Unwritable;
}

} // namespace

TableDataFormatter::TableDataFormatter(jovXMLElement *element)
    : jovDataFormatter(element), ModelUser(), DoStepper(this), Listener(element)
{
    setUpdateOncePerTimestep(true);
    setFormatterId(jovString());
    // An alert while the columns are made lets the program run on: the log
    // takes no row before it has all its columns, and a row it was asked
    // for meanwhile is taken at the next update.
    mSettingUp = true;
    configureWithXML(element);
    mSettingUp = false;
    setLastUpdatedTimestep(-1);
    registerAsListener("SimulationReset", getModelId());
}

TableDataFormatter::~TableDataFormatter()
{
    if (!mOutputFileName.IsEmpty())
        takenLogFiles().erase(logFileKey(mOutputFileName));
    auto &formatters = labFormatters();
    formatters.erase(std::remove(formatters.begin(), formatters.end(), this), formatters.end());
}

void TableDataFormatter::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    ModelUser::configureWithXML(element);
    DoStepper::configureWithXML(jovString(), element);

    if (jovXMLElement *id = element->getFirstChild("Id")) {
        setFormatterId(id->getValue(false));
        registerFormatter();
        jovDataPacketSource::configureWithXML(element);
    }
    if (jovXMLElement *format = element->getFirstChild("Format")) {
        if (format->getValue(false).ToLower() == "html")
            mFormat = kHtmlFormat;
    }
    jovXMLElement *maxRows = element->getFirstChild("MaxStoredRows");
    setMaxStoredRows(maxRows ? static_cast<int>(maxRows->getIntValue(false)) : 0);

    jovXMLElement *vertical = element->getFirstChild("VerticalArrays");
    mVerticalArrays = vertical && vertical->getBoolValue(false);
    jovXMLElement *onePerRow = element->getFirstChild("OneValuePerRow");
    mOneValuePerRow = onePerRow && onePerRow->getBoolValue(false);

    mClearOnReset = flagValue(element, "ClearOnReset", true);
    mWriteOnReset = flagValue(element, "WriteOnReset", true);
    mDeleteDataOnWrite = flagValue(element, "DeleteDataOnWrite", true);

    mKind = element->getName();
    if (jovXMLElement *file = element->getFirstChild("OutputFile")) {
        const jovString name = file->getValue(false);
        mOutputBase = name.Contains("$$_") ? jovTools::jovTextFile::replaceDataTags(name) : name;
        mStamp = currentFileStamp();
        auto *stream = new jovTools::jovTextFile(takeFreeFileName(), jovOutputStream::READ_MODE);
        mOutputFileName = stream->getPath();
        addOutputStream(stream, true);
    }

    if (jovXMLElement *sources = element->getFirstChild("DataSources")) {
        // The columns are made from a copy, kept to make them again for
        // another model under the log's model id.
        mSourcesElement.reset(sources->cloneElement());
        mSourcesModel = getModel();
        const jovString place = placeText();
        for (jovTools::jovDataPacketSource *source :
             DataSource::createDataSources(mSourcesModel, mSourcesElement.get(), place, &mSourceElements)) {
            addDataSource(source, !source->isDataHolder());
            mColumnLabels.push_back(source->getLabel());
        }
        const std::vector<jovXMLElement *> labels = sources->getChildren("Label");
        if (!labels.empty()) {
            mColumnLabels.clear();
            for (jovXMLElement *label : labels)
                mColumnLabels.push_back(label->getValue(false));
        }
    }
}

jovString TableDataFormatter::stampedFileName(const jovString &path, const jovString &stamp)
{
    // Only a dot of the file name itself starts an ending.
    const int dot = path.FindLast('.');
    const bool hasEnding = dot >= 0 && dot >= path.Length() - 5 && dot > path.FindLast('/');
    if (!hasEnding)
        return path + stamp + "log";
    return path.Left(dot) + stamp + path.Sub(dot + 1);
}

jovString TableDataFormatter::currentFileStamp()
{
    return jovString(QDateTime::currentDateTime().toString(QStringLiteral("-yyyy-MM-dd_hh.mm.ss.")));
}

jovString TableDataFormatter::numberedStamp(const jovString &stamp, int number)
{
    if (number <= 1)
        return stamp;
    const jovString time = stamp.EndsWith(".") ? stamp.Left(stamp.Length() - 1) : stamp;
    return time + "-" + jovTools::sfi(number) + ".";
}

jovString TableDataFormatter::takeFreeFileName()
{
    auto &taken = takenLogFiles();
    if (!mOutputFileName.IsEmpty())
        taken.erase(logFileKey(mOutputFileName));
    // Bounded: past the last number tried, the name is made only if it is
    // free when the log writes, never in place of a file.
    const int kMostNumbers = 10000;
    jovString name;
    for (int number = 1; number <= kMostNumbers; ++number) {
        name = stampedFileName(mOutputBase, numberedStamp(mStamp, number));
        const QString key = logFileKey(name);
        if (!taken.count(key) && !somethingAt(key))
            break;
    }
    taken.insert(logFileKey(name));
    return name;
}

bool TableDataFormatter::createLogFile(jovTools::jovTextFile *file, QString *path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (file->createStream()) {
            mFileMade = true;
            return true;
        }
        // Made meanwhile by someone else: it is theirs. Another name.
        if (!somethingAt(*path))
            return false;
        file->setPath(takeFreeFileName());
        mOutputFileName = file->getPath();
        *path = jovTools::jovFileUtils::withoutFileUrl(mOutputFileName);
    }
    return false;
}

jovString TableDataFormatter::logName() const
{
    return jovTools::contentPlace(mKind.IsEmpty() ? "OutputLog" : mKind.toCString(), getFormatterId());
}

jovString TableDataFormatter::placeText() const
{
    return mOutputFileName.IsEmpty() ? logName() : logName() + ", file " + mOutputFileName;
}

bool TableDataFormatter::writeFailed(const QString &path, const jovString &reason)
{
    mPassFailed = true;
    if (mWriteFailureTold)
        return false;
    mWriteFailureTold = true;
    // Last: in development mode the alert lets the program run on, and a
    // reaction may delete this log.
    jovTools::reportContentProblem(logName() + ": its rows could not be written to "
                                   + (path.isEmpty() ? jovString("its output") : jovString(path.toUtf8()))
                                   + (reason.IsEmpty() ? jovString() : " (" + reason + ")")
                                   + "; they are kept for its next write");
    return false;
}

void TableDataFormatter::followModel()
{
    ZylModel::VisibleModel *model = getModel();
    if (model == mSourcesModel)
        return;
    mSourcesModel = model;
    const jovString place = placeText();
    const bool settingUp = mSettingUp;
    mSettingUp = true;
    for (size_t i = 0; i < mSourceElements.size() && i < getDataSourceCount(); ++i) {
        jovXMLElement *element = mSourceElements[i];
        if (!DataSource::readsModel(element))
            continue;
        jovTools::jovDataPacketSource *source = DataSource::createDataSource(model, element, place);
        replaceDataSource(i, source, source && !source->isDataHolder());
    }
    mSettingUp = settingUp;
}

jovString TableDataFormatter::columnLabel(size_t index) const
{
    return index < mColumnLabels.size() ? mColumnLabels[index] : jovString();
}

bool TableDataFormatter::isLastStream(jovOutputStream *stream) const
{
    const auto &streams = getOutputStreams();
    for (size_t i = 0; i + 1 < streams.size(); ++i) {
        if (streams[i].first == stream)
            return false;
    }
    return true;
}

jovString TableDataFormatter::headText() const
{
    if (mFormat == kHtmlFormat)
        return kHtmlHead;
    if (mOneValuePerRow)
        return jovString();
    jovString head;
    for (const jovString &label : mColumnLabels)
        head += label + "\t";
    return head + "\n";
}

jovString TableDataFormatter::footText() const
{
    return mFormat == kHtmlFormat ? jovString(kHtmlFoot) : jovString();
}

void TableDataFormatter::appendRowOpen(jovString &text) const
{
    if (mFormat == kHtmlFormat)
        text += "\t\t<tr>\n";
}

void TableDataFormatter::appendRowClose(jovString &text) const
{
    text += mFormat == kHtmlFormat ? "\t\t</tr>\n" : "\n";
}

void TableDataFormatter::appendCell(jovString &text, const jovString &value) const
{
    if (mFormat == kHtmlFormat)
        text += "\t\t\t\t<td>" + escapeHtml(value) + "</td>\n";
    else
        text += value + "\t";
}

jovString TableDataFormatter::rowsText(int firstRow)
{
    const jovString key(jovDataPacket::kDefaultKey);
    jovString text;
    const auto &rows = getRows();
    for (size_t r = static_cast<size_t>(std::max(firstRow, 0)); r < rows.size(); ++r) {
        const Row &row = *rows[r];
        appendRowOpen(text);
        for (size_t j = 0; j < row.size(); ++j) {
            const jovDataPacket *packet = row[j];
            jovTools::jovDataPacketSource *source = getDataSource(j);
            const int sigFigs = source ? source->getSigFigs() : 4;

            std::vector<jovString> values;
            if (packet) {
                values = packet->getStringVector(key);
                for (float value : packet->getFloatVector(key, false))
                    values.push_back(jovSigFig(value, sigFigs));
                for (int value : packet->getIntVector(key, false))
                    values.push_back(jovTools::sfi(value));
                for (bool value : packet->getBoolVector(key, false))
                    values.push_back(value ? "true" : "false");
            }

            if (mOneValuePerRow)
                appendCell(text, columnLabel(j));
            for (size_t k = 0; k < values.size(); ++k) {
                if (k > 0 && mVerticalArrays) {
                    appendRowClose(text);
                    appendRowOpen(text);
                    for (size_t empty = 0; empty < j; ++empty)
                        appendCell(text, jovString());
                }
                appendCell(text, values[k]);
            }
            if (mOneValuePerRow && j + 1 < row.size()) {
                appendRowClose(text);
                appendRowOpen(text);
            }
        }
        appendRowClose(text);
    }
    return text;
}

void TableDataFormatter::writeAsPageIn(const jovTools::pagefiles::WriteRoom &room)
{
    mPageRoom = std::make_shared<const jovTools::pagefiles::WriteRoom>(room);
}

bool TableDataFormatter::sourceIsPages(jovTools::jovDataPacketSource *source, bool tookIn)
{
    if (mPageRoom || tookIn)
        return true;
    const ZylModel::VisibleModel *model = getModel();
    if (model && model->holdsPageText())
        return true;
    // The other sources read this formatter's model; a holder is asked.
    return source->isDataHolder() && jovDataFormatter::sourceIsPages(source, tookIn);
}

bool TableDataFormatter::writeFormattedData(jovOutputStream *stream, int firstRow)
{
    if (!stream)
        return false;
    if (!getOutputStreams().empty() && getOutputStreams().front().first == stream)
        mPassFailed = false;
    // A page's log is written where the page may write, without following a
    // link below the save folder; each refusal is reported.
    std::unique_ptr<jovTools::pagefiles::WriteScope> pageWrites;
    if (mPageRoom)
        pageWrites = std::make_unique<jovTools::pagefiles::WriteScope>(*mPageRoom);
    struct Report
    {
        const jovTools::pagefiles::WriteScope *scope;
        ~Report()
        {
            if (!scope)
                return;
            for (const auto &refusal : scope->refusals())
                jovTools::pageaccess::reportRefusal(jovString("Write refused (page): ") + refusal.second + ": "
                                                    + refusal.first);
        }
    } report{pageWrites.get()};
    const bool html = mFormat == kHtmlFormat;
    auto *file = dynamic_cast<jovTools::jovTextFile *>(stream);
    QString path = file ? jovTools::jovFileUtils::withoutFileUrl(file->getPath()) : QString();
    const bool existed = file && QFileInfo::exists(path);
    // Whose the file is after the write: a page's row makes it the page's;
    // written whole (or made anew) from the lab's own rows, it is the lab's.
    const bool pageRows = mPageRoom || holdsPageRows(firstRow);
    bool whole = false;
    bool footTaken = false;
    jovString htmlRowsBefore;
    jovString text;

    if (html && !file) {
        // A stream that cannot be cut gets the whole table each time.
        if (!stream->openStream(jovOutputStream::WRITE_MODE))
            return writeFailed(path, jovString());
        // Drop what was kept for streams this formatter no longer has.
        for (auto it = mHtmlRowsWritten.begin(); it != mHtmlRowsWritten.end();) {
            const auto &streams = getOutputStreams();
            const bool kept = it->first == stream ||
                              std::any_of(streams.begin(), streams.end(),
                                          [&](const std::pair<jovOutputStream *, bool> &entry) {
                                              return entry.first == it->first;
                                          });
            it = kept ? std::next(it) : mHtmlRowsWritten.erase(it);
        }
        htmlRowsBefore = mFirstWritePending ? jovString() : mHtmlRowsWritten[stream];
        mHtmlRowsWritten[stream] = htmlRowsBefore + rowsText(firstRow);
        text = headText() + mHtmlRowsWritten[stream] + footText();
    } else {
        bool head = mFirstWritePending;
        if (html && !head) {
            // One table per file: the new rows go before its closing tags.
            stream->closeStream();
            const HtmlFileState state = dropHtmlFoot(path);
            if (state == HtmlFileState::Unwritable)
                return writeFailed(path, jovString());
            head = state == HtmlFileState::Missing;
            footTaken = state == HtmlFileState::EndsWithFoot;
        }
        // The log's file is made by its first write, never put in place of
        // a file that is there (another log's, the user's own).
        const bool opened = head && file && !mFileMade
                                ? createLogFile(file, &path)
                                : stream->openStream(head ? jovOutputStream::WRITE_MODE : jovOutputStream::APPEND_MODE);
        if (!opened) {
            if (footTaken)
                jovTools::pagefiles::appendFile(path, QByteArray(kHtmlFoot));
            return writeFailed(path, file ? file->lastError() : jovString());
        }
        if (head)
            text = headText();
        text += rowsText(firstRow) + footText();
        whole = head || !existed;
    }
    const bool written = stream->writeString(text);
    stream->closeStream();
    // The table keeps its closing tags when its new rows could not follow.
    if (!written && footTaken)
        jovTools::pagefiles::appendFile(path, QByteArray(kHtmlFoot));
    if (file && !path.isEmpty()) {
        // Even a write that failed part way may have left a page's rows.
        if (pageRows)
            jovTools::pagefiles::notePageTextFile(jovString(path));
        else if (written && whole)
            jovTools::pagefiles::forgetPageTextFile(jovString(path));
    }
    if (!written) {
        if (html && !file)
            mHtmlRowsWritten[stream] = htmlRowsBefore; // its rows come again with the next write
        return writeFailed(path, file ? file->lastError() : jovString());
    }
    mFirstWritePending = false;
    mWriteFailureTold = false;

    // With several streams each gets the rows before they go, and they stay
    // when a stream could not take them.
    if (mDeleteDataOnWrite && isLastStream(stream) && !mPassFailed)
        clearFormatterData(true);
    return true;
}

void TableDataFormatter::getCurrentDataValues(jovDataPacket &packet)
{
    if (holdsPageRows())
        jovTools::jovDataHolder::notePageTextRead();
    const jovString key(jovDataPacket::kDefaultKey);
    for (Row *row : getRows()) {
        for (size_t k = 0; k < row->size(); ++k) {
            const jovDataPacket *source = row->at(k);
            if (!source)
                continue;
            const jovString label = columnLabel(k);
            packet.addData(source->getStringVector(key), label);
            packet.addData(source->getFloatVector(key, true), label);
            packet.addData(source->getIntVector(key, true), label);
            for (bool value : source->getBoolVector(key, true))
                packet.addData(value, label);
        }
    }
    if (mDeleteDataOnWrite)
        clearFormatterData(true);
}

void TableDataFormatter::getSuggestedDataLabels(jovDataPacket &packet)
{
    for (const jovString &label : mColumnLabels)
        packet.addData(label, jovDataPacket::kDefaultKey);
}

void TableDataFormatter::listen(ListenerEvent event, void *)
{
    if (!event.isEvent("simulationreset"))
        return;
    DeliveryGuard guard(this);
    if (mWriteOnReset) {
        const bool written = writeFormatterData();
        // A reaction to the write may have deleted this formatter.
        if (guard.destroyed)
            return;
        // Rows not written are kept for the next write.
        if (!written)
            return;
    }
    if (mClearOnReset)
        clearFormatterData(true);
}

void TableDataFormatter::updateDoStepper()
{
    if (mSettingUp)
        return;
    followModel();
    getDataFromSources();
}

void TableDataFormatter::redrawDoStepper() {}

std::vector<TableDataFormatter *> TableDataFormatter::loadTableDataFormatters(jovXMLElement *element)
{
    std::vector<TableDataFormatter *> loaded;
    if (!element)
        return loaded;
    for (const char *name : {"OutputLog", "DataFormatter"}) {
        for (jovXMLElement *child : element->getChildren(name)) {
            auto *formatter = new TableDataFormatter(child);
            loaded.push_back(formatter);
            labFormatters().push_back(formatter);
        }
    }
    return loaded;
}

void TableDataFormatter::clearTableDataFormatters()
{
    auto &formatters = labFormatters();
    while (!formatters.empty()) {
        TableDataFormatter *formatter = formatters.back();
        formatters.pop_back();
        delete formatter;
    }
}

const std::vector<TableDataFormatter *> &TableDataFormatter::getTableDataFormatters()
{
    return labFormatters();
}

void TableDataFormatter::installInApplication()
{
    Script::setOutputLogMaker([](jovXMLElement *element, const jovTools::pagefiles::WriteRoom *pageRoom) {
        auto *formatter = new TableDataFormatter(element);
        if (pageRoom)
            formatter->writeAsPageIn(*pageRoom);
        std::shared_ptr<const bool> alive = formatter->aliveFlag();
        Script::OutputLog log;
        log.id = formatter->getFormatterId();
        // The formatter may have been deleted by id or at quit meanwhile.
        log.release = [formatter, alive]() {
            if (*alive)
                delete formatter;
        };
        return log;
    });
}

namespace {
[[maybe_unused]] const bool sInstalled = (TableDataFormatter::installInApplication(), true);
} // namespace

} // namespace vornik
