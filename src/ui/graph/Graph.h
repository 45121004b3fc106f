#pragma once
// The lab's graph: the toolkit graph bound to one simulation model. It takes
// a point from its model after every finished step (it is a do-stepper),
// clears itself when the model is reset (through the action "resetgraph", so
// the reset waits until the model is idle), lends the model's statistics to
// its statistic renderers, lays out child views declared inside it, says in
// its plot when its curves start at an opened run's day, and makes the lab's
// renderers and the toolkit's renderers chosen by element name. A press in
// the plot sets the click point at once. Main thread only; the graph never
// reads its model while the model processes a step.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "ui/shell/InfoViewParent.h"

namespace vornik {

class Graph : public jovTools::jovGraph,
              public AbstractInterfacePanel,
              public ModelUser,
              public DoStepper,
              public InfoViewParent
{
    Q_OBJECT

public:
    // Configured from the element with the lab graph's own configuration
    // (also while a subclass is being built). A null element configures
    // nothing but the event registrations.
    Graph(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~Graph() override;

    // The toolkit graph, the child views ("Layout" > "ChildLayout"), the
    // model and the do-stepper settings; then the graph listens to its model
    // for "IndividualEvent", "ModelEvent", "SimulationReset",
    // "SimulationStarted", "SimulationStopped" and "SimulationLoaded".
    void configureWithXML(jovTools::jovXMLElement *element) override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;
    void listen(ListenerEvent event, void *source) override;
    // In the mouse mode "copyprint" the view's own handling (copy, print);
    // otherwise a press is a drag at the press position.
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;

    // The renderers by element name first, then by type; null for neither.
    jovTools::jovGraphRenderer *createRenderer(jovTools::jovString type, jovTools::jovXMLElement *element) override;
    // The model; null without one.
    jovTools::jovStatLoader *getStatLoader() override;
    // A nested lab graph built from the "Graph" child, drawn inside this one.
    jovTools::jovInfoPanel *createInfoPanel(jovTools::jovXMLElement *element) override;

    // Clears the graph: configured bounds back, every renderer not marked
    // "IgnoreGraphReset" reset, the linear fit cleared, step 0 taken when the
    // filter lets it through, the data ranges recomputed. Nothing while the
    // model processes a step.
    void resetGraph();

    // The model's current step to every renderer; nothing without a model or
    // while it steps. The first after an opened run ("SimulationLoaded") also
    // notes in the plot, when the graph draws curves over the days, that they
    // start at the opened day; a reset takes the note away.
    void updateDoStepper() override;
    void redrawDoStepper() override;

private:
    bool modelIsStepping() const;

    // A renderer of the graph clears its curve when a run is opened.
    bool mCurvesClearOnLoad = false;
    // A run was opened and the curves wait for its first point.
    bool mRunOpened = false;
};

} // namespace vornik
