#pragma once
// The collection notebook ("Notebook", "NotebookView"): a board on which the
// student collects pictures of individuals dragged in from a landscape (the
// individual stays in the model; only its picture is pasted, tagged with the
// site it came from), moves them about, joins them pairwise under junctions
// in the mouse mode "tree", annotates them and draws on them with the pen.
// A reset of its model empties the tree and the pen lines.
//
// Site tags are images named "<site>-<species>-tag" (painted over the
// picture), "<site>-<species>-tag-behind" (the picture painted over a copy
// of it), "<site>-AllSpecies-tag" and "<site>-AllSpecies-tag-behind"; the
// first that exists is used, and a tagged picture shows no site name.
// Main thread only.

#include "data/ModelUser.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovNodeView.h"
#include "ui/shell/InfoViewParent.h"

namespace jovTools {
class jovNodeSkin;
}

namespace vornik {

class Notebook : public jovTools::jovNodeView, public ModelUser, public AbstractInterfacePanel, public InfoViewParent
{
public:
    Notebook(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    // Deletes the trees of its pictures.
    ~Notebook() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    jovTools::jovString getViewableSaveType() override;
    void draw() override;
    void listen(ListenerEvent event, void *source) override;
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onRightMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    // Pastes the one dragged individual's picture at the point; false (and
    // nothing pasted) for any other drag.
    bool onDrop(jovTools::jovPosition &p) override;

    jovTools::jovNodeSkin *getFirstSkin() const { return mFirstSkin; }

private:
    static bool isTreeMode();
    bool dragIsIndividual() const;

    jovTools::jovPosition mBranchEnd;
    jovTools::jovNodeSkin *mFirstSkin = nullptr;
    jovTools::jovNodeSkin *mSecondSkin = nullptr;
};

} // namespace vornik
