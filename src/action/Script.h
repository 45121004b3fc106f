#pragma once
// A combo action that runs alone and strictly in order, may name the model it
// drives, and may keep output logs that collect data while it runs and are
// written out when it ends.

#include "action/jovComboAction.h"
#include "jovTools/events/Listener.h"

#include <functional>
#include <memory>
#include <vector>

namespace jovTools {
namespace pagefiles {
struct WriteRoom;
} // namespace pagefiles
} // namespace jovTools

namespace vornik {

class Script : public jovTools::jovComboAction, public jovTools::Listener
{
public:
    // `origin`: who brought it into being (a page's script runs as the page's).
    explicit Script(jovTools::jovXMLElement *element, ActionOrigin origin = ActionOrigin::Program);
    ~Script() override;

    // Creates a script for every "Script" child of the element; the file only
    // names it in messages.
    static void loadScripts(jovTools::jovXMLElement *element, const jovTools::jovString &file = jovTools::jovString());

    void listen(ListenerEvent event, void *source) override;

    const jovTools::jovString &getModelId() const { return mModel; }
    const std::vector<jovTools::jovXMLElement *> &getOutputLogElements() const { return mOutputLogElements; }

    // An output log of one run: made from an "OutputLog" element when the run
    // starts; written ("action=writeoutputlog*id=" + its id) and released when
    // the run finishes. The table data formatters install the maker. For a
    // page's script `pageRoom` is where the page wrote when its script came
    // in (appactions::pageWriteRoom), and the log writes its files there as a
    // page writes (jovTools::pagefiles::WriteScope), whenever it writes;
    // null for the program's own scripts.
    struct OutputLog {
        jovTools::jovString id;
        std::function<void()> release;
    };
    using OutputLogMaker =
        std::function<OutputLog(jovTools::jovXMLElement *element, const jovTools::pagefiles::WriteRoom *pageRoom)>;
    static void setOutputLogMaker(OutputLogMaker maker);

private:
    void releaseOutputLogs();

    std::vector<jovTools::jovXMLElement *> mOutputLogElements;
    std::vector<OutputLog> mOutputLogs;
    jovTools::jovString mModel;
    std::shared_ptr<const jovTools::pagefiles::WriteRoom> mPageRoom;
};

} // namespace vornik
