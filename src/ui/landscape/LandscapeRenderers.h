#pragma once
// The landscape's layers: each a renderer that calls one drawing operation of
// its landscape. The landscape makes one of each (no id, enabled) and draws
// them in the order its description gives.

#include "jovTools/ui/jovViewRenderer.h"

namespace vornik {

class Landscape;

class LandscapeRenderer : public jovTools::jovViewRenderer
{
public:
    explicit LandscapeRenderer(Landscape *landscape);
    Landscape *getLandscape() const { return mLandscape; }

protected:
    Landscape *mLandscape;
};

// The view's own drawing: its renderer group (the background colour,
// gradient and items first, then the renderers of its description that no
// layer took), its border and its selection frame.
class LandscapeBackgroundRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeGridEnvironmentsRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeImagesRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeRulerRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class UIIndividualsRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeTitleRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeObjectEnvironmentsRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeEdgePointsRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

class LandscapeDragRectRenderer : public LandscapeRenderer
{
public:
    using LandscapeRenderer::LandscapeRenderer;
    void draw() override;
};

} // namespace vornik
