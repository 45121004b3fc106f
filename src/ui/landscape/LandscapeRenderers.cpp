/*
 * Forwards each layer's draw() to a drawing method of the landscape given at construction. The
 * layers keep no drawing state beyond that pointer, so it must stay valid as long as they draw.
 */
#include "ui/landscape/LandscapeRenderers.h"

#include "ui/landscape/Landscape.h"

namespace vornik {

LandscapeRenderer::LandscapeRenderer(Landscape *landscape) : jovViewRenderer(landscape, nullptr), mLandscape(landscape)
{
}

void LandscapeBackgroundRenderer::draw()
{
    // Qualified so that the base view's drawing runs; a virtual call could lead back into this
    // layer.
    mLandscape->jovView::draw();
}

void LandscapeGridEnvironmentsRenderer::draw()
{
    mLandscape->drawGridEnvironments();
}

void LandscapeImagesRenderer::draw()
{
    mLandscape->drawLandscapeImages();
}

void LandscapeRulerRenderer::draw()
{
    mLandscape->drawRuler();
}

void UIIndividualsRenderer::draw()
{
    mLandscape->drawIndividuals();
}

void LandscapeTitleRenderer::draw()
{
    mLandscape->drawTitle();
}

void LandscapeObjectEnvironmentsRenderer::draw()
{
    mLandscape->drawObjectEnvironments(nullptr, nullptr);
}

void LandscapeEdgePointsRenderer::draw()
{
    mLandscape->drawEdgePoints();
}

void LandscapeDragRectRenderer::draw()
{
    mLandscape->drawDragRect();
}

} // namespace vornik
