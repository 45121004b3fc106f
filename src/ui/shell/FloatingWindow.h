#pragma once
// Extra top-level windows of a lab.
//  - FloatingWindow ("FloatingWindow"): a window laid out like an interface
//    panel from its description and kept above the main window; a tool
//    window with a title and a close button unless its description adds
//    more. Every floating window is in one list, which hides, raises and
//    finds them, and deletes them all at each lab load (the event
//    "DeleteFloatingWindows": each window hides, leaves its parent widget
//    and is deleted later by the event loop). The loupe windows and the lab
//    tool windows of other parts derive from it.
//  - BlinkWindow: a frameless one-pixel window shown for a moment after a
//    scene change and deleted through the action system
//    ("action=deleteview*later=true*view=BlinkWindow=+++<n>").
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovWindow.h"
#include "ui/shell/InfoViewParent.h"

#include <vector>

namespace vornik {

class FloatingWindow : public jovTools::jovWindow, public AbstractInterfacePanel, public InfoViewParent
{
public:
    // Style 10 (close button, floating), changed by the description's window
    // keys; the child layout and children come from the same description.
    FloatingWindow(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    // Leaves its parent widget and the list.
    ~FloatingWindow() override;

    // Exactly what the window saves.
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;
    // "DeleteFloatingWindows": hides, leaves the parent widget, deleted later.
    void listen(ListenerEvent event, void *source) override;
    // Nudges the window one pixel and back, then the view's show handling.
    void onShow() override;
    // The window's close handling; with the magnifier open the floating
    // windows are raised again.
    void onClose() override;

    // Raises every floating window in the order of the main window's
    // descendants, so that a later one ends on top.
    static void RaiseFloatingWindows();
    // Hides every floating window; they stay in the list.
    static void HideFloatingWindows();
    // Broadcasts "DeleteFloatingWindows" to all models.
    static void DeleteFloatingWindows();
    // The shown floating window whose window holds the widget at the screen
    // point; null when there is none.
    static FloatingWindow *GetFloatingWindowAt(jovTools::jovPosition point);
    // In creation order.
    static const std::vector<FloatingWindow *> &floatingWindows();
};

class BlinkWindow : public jovTools::jovWindow
{
public:
    // Style 6 (frameless, floating), one pixel at (0, 0), no description.
    BlinkWindow(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool);
    ~BlinkWindow() override;

    // A blink window over the parent, drawn with the lab's tool, registered
    // as "BlinkWindow=+++<n>" (n counts from 1 in a run), shown, and its
    // deletion asked of the action system; the main window is activated again.
    static BlinkWindow *createBlinkWindow(jovTools::jovViewable *parent);
    // The number the next blink window gets.
    static int nextBlinkNumber();

private:
    static int sCounter;
};

} // namespace vornik
