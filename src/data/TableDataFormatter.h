#pragma once
// A lab's data log: at each valid timestep of its model it takes one row
// from its data sources, and when asked (or when its model is reset) it
// writes the rows not yet written to a time-stamped file, as a tab-separated
// table with a head line of labels or as one HTML table. The first write
// makes the file, under a name no other file or log has (a number after the
// stamp when the stamped name is taken); later writes add to it. A write that
// fails takes back what it wrote, keeps its rows for the next write and is
// told once (standard error; an alert in development mode). The columns read
// the model registered under the log's model id, also when a model file was
// loaded in place of the first one. Configured from an "OutputLog" or
// "DataFormatter" element.
//
// A page's row (a line a page added, or one of a page's text: see
// jovDataFormatter) makes the file it is written to a page's file, wherever
// it lies (jovTools::pagefiles::notePageTextFile), and the formatter's packet
// a page's text to whoever reads it; a file written whole from the lab's own
// rows is the lab's again.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/events/Listener.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <vector>

class QString;

namespace jovTools {
class jovTextFile;
namespace pagefiles {
struct WriteRoom;
} // namespace pagefiles
} // namespace jovTools

namespace vornik {

class TableDataFormatter : public jovTools::jovDataFormatter,
                           public ModelUser,
                           public DoStepper,
                           public jovTools::Listener
{
public:
    enum Format { kTextFormat = 0, kHtmlFormat = 1 };

    explicit TableDataFormatter(jovTools::jovXMLElement *element);
    ~TableDataFormatter() override;

    // The whole table as one packet: each column's values under its label;
    // with a page's row among them, reading it takes in a page's text
    // (jovTools::jovDataHolder::notePageTextRead).
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override;
    // Every column label, in order.
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override;
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // False only when the stream cannot be opened; nothing changes then.
    bool writeFormattedData(jovTools::jovOutputStream *stream, int firstRow) override;
    // "SimulationReset": write, then clear, as configured.
    void listen(ListenerEvent event, void *source) override;
    void updateDoStepper() override;
    void redrawDoStepper() override;

    // The log file name: the stamp (such as "-2017-03-09_14.05.59.") goes
    // before the file name's ending, or before "log" when the last five
    // characters of the name hold no ".".
    static jovTools::jovString stampedFileName(const jovTools::jovString &path, const jovTools::jovString &stamp);
    // The stamp with a number after the time ("-2017-03-09_14.05.59-2."), for
    // the second and later logs of one name within a second; the stamp
    // itself for 1.
    static jovTools::jovString numberedStamp(const jovTools::jovString &stamp, int number);
    // The stamp of the current local time.
    static jovTools::jovString currentFileStamp();

    // Makes a formatter for each "OutputLog" child, then each "DataFormatter"
    // child; they join the lab's list, which owns them.
    static std::vector<TableDataFormatter *> loadTableDataFormatters(jovTools::jovXMLElement *element);
    // Deletes the lab's formatters.
    static void clearTableDataFormatters();
    static const std::vector<TableDataFormatter *> &getTableDataFormatters();
    // Lets scripts make their output logs as table formatters, and has the
    // application object delete every registered formatter when it quits.
    // Runs by itself before main when this code is linked in; calling it
    // again does no harm.
    static void installInApplication();

    int getFormat() const { return mFormat; }
    bool getClearOnReset() const { return mClearOnReset; }
    bool getWriteOnReset() const { return mWriteOnReset; }
    bool getDeleteDataOnWrite() const { return mDeleteDataOnWrite; }
    bool getVerticalArrays() const { return mVerticalArrays; }
    bool getOneValuePerRow() const { return mOneValuePerRow; }
    bool isFirstWritePending() const { return mFirstWritePending; }
    const std::vector<jovTools::jovString> &getColumnLabels() const { return mColumnLabels; }
    // The file of the "OutputFile" element; empty without one.
    const jovTools::jovString &getOutputFileName() const { return mOutputFileName; }
    // The log as its alerts name it: 'OutputLog "PondLog", file ...'.
    jovTools::jovString placeText() const;
    // The log's kind and id: 'OutputLog "PondLog"'.
    jovTools::jovString logName() const;
    // The output log of a page's script: every later write of its file is a
    // page's write in that room (jovTools::pagefiles::WriteScope), whenever
    // and from wherever it is made.
    void writeAsPageIn(const jovTools::pagefiles::WriteRoom &room);

protected:
    // Every row is the page's when the formatter's model may hold a page's
    // text (a page's model, or one a page's text was written into:
    // ZylModel::VisibleModel::holdsPageText), and every row of a page's
    // script's log; else a data holder is asked, and the model's own values
    // (statistics, parameters, traits, the timestep, the run count) are the
    // lab's.
    bool sourceIsPages(jovTools::jovDataPacketSource *source, bool tookIn) override;

private:
    jovTools::jovString headText() const;
    jovTools::jovString footText() const;
    void appendRowOpen(jovTools::jovString &text) const;
    void appendRowClose(jovTools::jovString &text) const;
    void appendCell(jovTools::jovString &text, const jovTools::jovString &value) const;
    // The rows from firstRow on, laid out in the table's format.
    jovTools::jovString rowsText(int firstRow);
    bool isLastStream(jovTools::jovOutputStream *stream) const;
    jovTools::jovString columnLabel(size_t index) const;
    // The first of the stamped name and its numbered forms that no file
    // and no other log has; it is this log's until it takes another.
    jovTools::jovString takeFreeFileName();
    // Makes the log's file, under the next free name when its own has been
    // taken meanwhile; false when it cannot be made.
    bool createLogFile(jovTools::jovTextFile *file, QString *path);
    // Tells of a failed write once (until a write succeeds again); false.
    // The formatter may be gone afterwards.
    bool writeFailed(const QString &path, const jovTools::jovString &reason);
    // When the model under the log's model id is another one than its
    // columns read, the columns that read the model are made again for it.
    void followModel();

    int mFormat = kTextFormat;
    bool mClearOnReset = true;
    bool mWriteOnReset = true;
    bool mDeleteDataOnWrite = true;
    bool mVerticalArrays = false;
    bool mOneValuePerRow = false;
    bool mFirstWritePending = true;
    std::vector<jovTools::jovString> mColumnLabels;
    jovTools::jovString mOutputFileName;
    // HTML rows written so far to streams that cannot drop the table's
    // closing tags in place; such streams get the whole table each time.
    std::map<jovTools::jovOutputStream *, jovTools::jovString> mHtmlRowsWritten;
    std::shared_ptr<const jovTools::pagefiles::WriteRoom> mPageRoom;
    jovTools::jovString mKind; // the element's name
    jovTools::jovString mOutputBase; // the "OutputFile" value, its data tags replaced
    jovTools::jovString mStamp;
    bool mFileMade = false;           // the log made its file
    bool mWriteFailureTold = false;   // since the last write that succeeded
    bool mPassFailed = false;         // a stream of the current write failed
    bool mSettingUp = false;          // rows wait until the columns are made
    // The "DataSources" element, kept to make the columns again, and per
    // source the child that made it.
    std::unique_ptr<jovTools::jovXMLElement> mSourcesElement;
    std::vector<jovTools::jovXMLElement *> mSourceElements;
    ZylModel::VisibleModel *mSourcesModel = nullptr; // the model the columns read; never read through
};

} // namespace vornik
