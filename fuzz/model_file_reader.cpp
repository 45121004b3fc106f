// The model file reader must survive any file: a load succeeds or fails with
// messages, never crashes or hangs. Every model that loads (whole or in part)
// is written back, the written model is read again, and the first model takes
// one step and a reset.
//
// Run: build-fuzz/fuzz/fuzz_model_file_reader -dict=fuzz/model_file_reader.dict -max_total_time=300 \
//          <work corpus> fuzz/corpus/model_file_reader
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"

#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}
void quietAlert(const jovTools::jovString &, const jovTools::jovString &) {}

bool setUp()
{
    qInstallMessageHandler(quietMessages);
    ZylModel::setEngineAlertHandler(quietAlert);
    ZylModel::registerEngine();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(in, false))
        return 0;
    jovTools::jovXMLElement *root = document.getFirstNonCommentElement();
    if (!root)
        return 0;
    ZylModel::Model model;
    std::vector<jovTools::jovString> errors;
    model.loadModel(root, &errors);
    std::unique_ptr<jovTools::jovXMLElement> written(model.makeXMLRepresentation());
    ZylModel::Model again;
    std::vector<jovTools::jovString> againErrors;
    again.loadModel(written.get(), &againErrors);
    model.doStep();
    model.reset();
    return 0;
}
