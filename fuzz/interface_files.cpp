// Loading a lab must survive any interface file: the input is the module's
// interface.xml, and the lab is loaded as the program loads it without a
// window (properties, scenes, models, statistics, timers, combo actions,
// scripts and the section actions; LabInput.h). The window's views have a
// target of their own (interface_views).
//
// Run: build-fuzz/fuzz/fuzz_interface_files -close_fd_mask=1 -dict=fuzz/interface_files.dict -max_total_time=60 \
//          <work corpus>
// (an empty work corpus is seeded with the interface files of the demo lab,
// the module the loading tests load).
#include "LabInput.h"

#include "jovTools/base/jovGlobals.h"

namespace {
labinput::Host *host = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    jovGlobals::gHasGui = false;
    host = &labinput::setUp(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    labinput::loadInput(*host, data, size);
    return 0;
}
