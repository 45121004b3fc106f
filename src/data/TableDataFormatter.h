#pragma once
// A lab's data log: at each valid timestep of its model it takes one row
// from its data sources, and when asked (or when its model is reset) it
// writes the rows not yet written to a time-stamped file, as a tab-separated
// table with a head line of labels or as one HTML table. The first write
// replaces the file; later writes add to it. Configured from an "OutputLog"
// or "DataFormatter" element.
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

namespace jovTools {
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

    // False once this formatter is destroyed, for holders of a pointer that
    // someone else may delete (by id, at quit).
    std::shared_ptr<const bool> aliveFlag() const { return mAlive; }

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
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace vornik
