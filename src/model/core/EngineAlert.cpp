/*
 * Routes alerts and notes through two file-local handler pointers: an alert goes to one receiver,
 * a note to standard error and then perhaps to a handler.
 */
#include "model/core/EngineAlert.h"

#include <cstdio>

namespace ZylModel {

namespace {

void printAlert(const jovTools::jovString &title, const jovTools::jovString &message)
{
    std::fprintf(stderr, "%s: %s\n", title.toCString(), message.toCString());
}

EngineAlertHandler sHandler = &printAlert;
EngineNoteHandler sNoteHandler = nullptr;

} // namespace

void setEngineAlertHandler(EngineAlertHandler handler)
{
    // Null is replaced here, so sHandler is never null and engineAlert can call it unchecked.
    sHandler = handler ? handler : &printAlert;
}

void engineAlert(const jovTools::jovString &title, const jovTools::jovString &message)
{
    sHandler(title, message);
}

void setEngineNoteHandler(EngineNoteHandler handler)
{
    sNoteHandler = handler;
}

void engineNote(const jovTools::jovString &message)
{
    std::fprintf(stderr, "MODEL NOTE: %s\n", message.toCString());
    std::fflush(stderr);
    if (sNoteHandler)
        sNoteHandler(message);
}

} // namespace ZylModel
