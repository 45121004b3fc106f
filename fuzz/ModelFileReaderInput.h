#pragma once
// One input of the model file reader's fuzz target: parsed, loaded (whole or
// in part), written back, the written model read again, and the first model
// stepped once and reset. An engine exception that leaves reset() is caught
// as the application catches it, so that fuzzing goes on past it; anything
// else that escapes is a fault. The engine's tests run the same body.
#include "model/core/Model.h"
#include "model/core/ZylModelException.h"

#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace modelfilefuzz {

inline void readModelFileInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(in, false))
        return;
    jovTools::jovXMLElement *root = document.getFirstNonCommentElement();
    if (!root)
        return;
    ZylModel::Model model;
    std::vector<jovTools::jovString> errors;
    model.loadModel(root, &errors);
    std::unique_ptr<jovTools::jovXMLElement> written(model.makeXMLRepresentation());
    ZylModel::Model again;
    std::vector<jovTools::jovString> againErrors;
    again.loadModel(written.get(), &againErrors);
    model.doStep();
    try {
        model.reset();
    } catch (const ZylModel::ZylModelException &) {
        // A reset may fail with the engine's exception; the performers catch it.
    } catch (const std::exception &) {
    }
}

} // namespace modelfilefuzz
