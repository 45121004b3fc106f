#pragma once
// The application's renderer factory: a view's "Renderer" element whose
// first child is a "Graph" element carries a whole lab graph, drawn by the
// host view as one of its renderers. Any other element makes nothing.

#include "jovTools/ui/jovViewRenderer.h"

namespace vornik {

class RendererFactory : public jovTools::jovViewRendererFactory
{
public:
    // Installs itself as the toolkit's one factory (replacing any earlier).
    RendererFactory() = default;

    jovTools::jovViewRenderer *makeRenderer(jovTools::jovView *view, jovTools::jovXMLElement *element) override;
};

} // namespace vornik
