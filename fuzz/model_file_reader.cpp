// The model file reader must survive any file: a load succeeds or fails with
// messages, never crashes or hangs. Every model that loads (whole or in part)
// is written back, the written model is read again, and the first model takes
// one step and a reset (ModelFileReaderInput.h).
//
// Run: build-fuzz/fuzz/fuzz_model_file_reader -dict=fuzz/model_file_reader.dict -max_total_time=300 \
//          <work corpus> fuzz/corpus/model_file_reader
// (an empty work corpus is seeded with the demo lab's model, the benchmark
// models and the seeds of fuzz/corpus/model_file_reader, model functions
// with their roles and shared values among them).
#include "FuzzSeeds.h"
#include "ModelFileReaderInput.h"

#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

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

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzseeds::seedFromSources(*argc, *argv,
                               {"labs/duckweed_pond/model.xml", "bench/models/wolfsheep_small.xml",
                                "bench/models/schelling_small.xml", "fuzz/corpus/model_file_reader/events.xml",
                                "fuzz/corpus/model_file_reader/grid.xml", "fuzz/corpus/model_file_reader/valley.xml",
                                "fuzz/corpus/model_file_reader/functions.xml",
                                "fuzz/corpus/model_file_reader/refused_roles.xml"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    modelfilefuzz::readModelFileInput(data, size);
    return 0;
}
