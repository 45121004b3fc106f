/*
 * Makes a new Graph, bound to the view and handed to the caller, from a "Graph" element; null or
 * another element gives null.
 */
#include "ui/RendererFactory.h"

#include "jovTools/ui/jovView.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/graph/Graph.h"

namespace vornik {

jovTools::jovViewRenderer *RendererFactory::makeRenderer(jovTools::jovView *view, jovTools::jovXMLElement *element)
{
    if (!element || !(element->getName() == "Graph"))
        return nullptr;
    auto *graph = new Graph(view, nullptr, element);
    return static_cast<jovTools::jovViewRendererGroup *>(graph);
}

} // namespace vornik
