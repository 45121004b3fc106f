#pragma once
// A plain widget that is a viewable, for native controls placed among the
// views of a lab (the type name "NativeView"). It speaks nothing and is never
// saved. Its signal bridge turns the signals of the controls it holds into
// named events.
// Main thread only.

#include "jovTools/ui/jovQtEventBroadcaster.h"
#include "jovTools/ui/jovViewable.h"

#include <QWidget>

namespace jovTools {

class jovViewableWidget : public QWidget, public jovViewable
{
public:
    // A child of the parent's widget (a top-level widget without one),
    // drawing with the parent's tool.
    explicit jovViewableWidget(jovViewable *parent);
    ~jovViewableWidget() override;

    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    // "View": a saved parent leaves it out.
    jovString getViewableSaveType() override;
    // Empty; the ready flag is left as it was.
    jovString getSpeakableText(bool *ready) override;

    jovQtEventBroadcaster &getEventBroadcaster() { return mEventBroadcaster; }

private:
    jovQtEventBroadcaster mEventBroadcaster;
};

} // namespace jovTools
