/*
 * Carries out the commands that place, show, close, colour, label, copy and print views. Handlers
 * follow one pattern: find the target by the id in an argument, check its type, work out the
 * missing arguments, then call the view. The background commands share backgroundTarget, which
 * yields a view's own renderer or a registered one, and the two colour commands share colourArg.
 * Steps that need the main frame first ask hasWindowSystem(), so they are skipped when no widget
 * application runs. Views are looked up anew for each action, and no pointer to them is kept
 * between commands.
 */
#include "ui/commands/ViewCommands.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovTabView.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "ui/commands/CommandArguments.h"
#include "ui/commands/PagePictures.h"
#include "ui/shell/Drawer.h"
#include "ui/shell/FloatingWindow.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <optional>
#include <vector>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace viewcommands {

using commandarguments::arg;
using commandarguments::firstArg;

// An empty id gives null without a lookup, so a missing argument and an unknown id look the same
// to callers.
jovViewable *viewableWithId(const jovString &id)
{
    return id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
}

// Gives null for a view of another type, so callers can cast the result and test once.
jovViewable *viewableOfType(const jovString &id, const char *type)
{
    jovViewable *viewable = viewableWithId(id);
    return viewable && viewable->isViewableType(type) ? viewable : nullptr;
}

jovTools::jovView *viewWithId(const jovString &id)
{
    // The cast of a null pointer is null, so a missing view and one of the wrong type both end
    // here as null.
    return dynamic_cast<jovTools::jovView *>(viewableOfType(id, "jovView"));
}

bool hasWindowSystem()
{
    // The cast gives null when there is no application object or it is not a widget application;
    // the main frame and the active window are then not asked for.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

char firstLower(const jovString &text)
{
    // Lets arguments be given as a word or a letter: "Right", "right" and "r" all give 'r'. Empty
    // text gives '\0', which matches no letter and so falls to each caller's default.
    return text.IsEmpty() ? '\0' : text.ToLower().GetChar(0);
}

// Shows the window, raises it and gives it the keyboard focus.
void showAndActivate(jovViewable *window)
{
    // Shown first, because raising and activating have their effect on a visible window. A window
    // without a widget is just shown.
    window->showViewable(true);
    if (QWidget *widget = window->getWidget()) {
        widget->raise();
        widget->activateWindow();
    }
}

void closeWindow(jovViewable *window)
{
    // Goes through QWidget::close(), so the widget gets its close event and may refuse it. Without
    // a widget nothing happens.
    if (QWidget *widget = window->getWidget())
        widget->close();
}

// ---------------------------------------------------------------------------
// placement, visibility and windows

int moveViewable(Action *action)
{
    // "x" and "y" give an anchor point in whole numbers; "halign" and "valign" tell which edge of
    // the view is put on it. The size is kept, apart from fractions cut off below.
    jovViewable *view = viewableWithId(arg(action, "viewable"));
    if (!view)
        return 1;
    jovViewable *parent = view->getViewableParent();
    const jovRect parentRect = parent ? parent->getClientRect() : jovRect(0.0f, 0.0f, 0.0f, 0.0f);
    jovRect rect = view->getRect();
    const int w = int(rect.maxPoint.x - rect.minPoint.x);
    const int h = int(rect.maxPoint.y - rect.minPoint.y);
    const int x = int(arg(action, "x").ToLong());
    const int y = int(arg(action, "y").ToLong());
    const char horizontal = firstLower(arg(action, "halign"));
    const char vertical = firstLower(arg(action, "valign"));
    // With x 200 and a width of 100, 'l' puts the left edge at 200, 'r' at 100 and anything else
    // at 150, which centres the view on the point.
    const int minX = horizontal == 'r' ? x - w : horizontal == 'l' ? x : x - w / 2;
    // The same for the height: y 80 and a height of 50 give a top edge of 80 for 't', 30 for 'b'
    // and 55 otherwise.
    const int minY = vertical == 't' ? y : vertical == 'b' ? y - h : y - h / 2;
    rect = jovRect(float(minX), float(minX + w), float(minY), float(minY + h));
    const bool keepInParent = arg(action, "keepinparent").ToBool();
    const jovString refX = arg(action, "refx");
    const jovString refY = arg(action, "refy");
    // Both reference coordinates are needed for the smart placement, which is then given
    // keepInParent itself. In the other branch the view is fitted into its parent's client area,
    // if it has a parent.
    if (!refX.IsEmpty() && !refY.IsEmpty())
        view->getSmartDragPlacement(x, y, rect, keepInParent, int(refX.ToLong()), int(refY.ToLong()), jovString());
    else if (parent && keepInParent)
        rect.fitWithin(parentRect, true, true);
    view->setRect(rect);
    return 0;
}

int setViewRect(Action *action)
{
    const jovString minX = firstArg(action, {"minx", "xmin"});
    const jovString maxX = firstArg(action, {"maxx", "xmax"});
    const jovString minY = firstArg(action, {"miny", "ymin"});
    const jovString maxY = firstArg(action, {"maxy", "ymax"});
    const jovString w = arg(action, "w");
    const jovString h = arg(action, "h");
    jovViewable *view = viewableWithId(arg(action, "view"));
    // Unlike moveViewable, an unknown view counts as done and returns 0.
    if (!view)
        return 0;
    // Starts from the present rectangle, so an edge that is not given stays where it is.
    jovRect rect = view->getRect();
    if (!minX.IsEmpty())
        rect.minPoint.x = float(minX.ToDouble());
    if (!maxX.IsEmpty())
        rect.maxPoint.x = float(maxX.ToDouble());
    if (!minY.IsEmpty())
        rect.minPoint.y = float(minY.ToDouble());
    if (!maxY.IsEmpty())
        rect.maxPoint.y = float(maxY.ToDouble());
    // Width and height come after the edges: they count from the new minimum and override a given
    // maximum. A view from 10 to 60 with "minx" 20 and "w" 100 ends up from 20 to 120.
    if (!w.IsEmpty())
        rect.maxPoint.x = rect.minPoint.x + float(w.ToDouble());
    if (!h.IsEmpty())
        rect.maxPoint.y = rect.minPoint.y + float(h.ToDouble());
    view->setRect(jovRect(rect.minPoint.x, rect.maxPoint.x, rect.minPoint.y, rect.maxPoint.y, true));
    return 0;
}

int showView(Action *action)
{
    jovViewable *view = viewableWithId(arg(action, "view"));
    if (!view)
        return 1;
    // A word starting with "t" shows the view and one starting with "s" switches it to the
    // opposite of its present state. Anything else, a missing argument included, hides it.
    const char wanted = firstLower(arg(action, "visible"));
    const bool show = wanted == 't' || (wanted == 's' && !view->isViewableVisible());
    // A window is closed rather than hidden, and is also raised and activated when shown; other
    // views just change their visibility.
    if (view->isViewableType("jovWindow")) {
        if (show)
            showAndActivate(view);
        else
            closeWindow(view);
    } else {
        view->showViewable(show);
    }
    view->updateViewable();
    return 0;
}

int closeActiveWindow(Action *)
{
    // Both pointers stay null without a window system, which leads straight to the question about
    // quitting.
    QWidget *active = hasWindowSystem() ? QApplication::activeWindow() : nullptr;
    QWidget *mainWindow = hasWindowSystem() ? MainFrame::getMainFrame() : nullptr;
    // Only a window other than the main one is closed directly. When the main window is active, or
    // none is, closing means quitting, so the user is asked first.
    if (active && active != mainWindow) {
        active->close();
        return 0;
    }
    jovString name = jovTools::programkeys::text("app.name");
    if (name.IsEmpty())
        name = "the application";
    const bool quit = jovTools::jovPrompt::askYesNoQuestion(
        "Quit?", jovString("Closing the main window will quit ") + name + ".  Do you want to quit?", true);
    // Declining counts as not done, so the command returns 1.
    if (!quit)
        return 1;
    // The quit runs with the program's origin, whatever set this command going, because the user
    // has just agreed to it.
    ActionManager::PerformAction("action=quit", nullptr, false, ActionOrigin::Program);
    return 0;
}

int openWindowAtCenter(Action *action)
{
    const jovString id = firstArg(action, {"winid", "window"});
    jovViewable *window = viewableOfType(id, "jovWindow");
    if (!window) {
        // The alert names the id that was searched for, which is empty when neither argument was
        // given.
        jovTools::jovPrompt::alert(jovString("Unable to find window with ID: ") + id, jovString());
        return 1;
    }
    // Moved before it is shown, so that it appears in its place. The centre is that of the main
    // frame's rectangle, and without a window system the window stays where it was.
    if (hasWindowSystem())
        window->moveTo(MainFrame::getMainFrame()->getRect().center(), false);
    const jovString visible = arg(action, "visible");
    // A missing "visible" means show; only a given value that reads as false closes the window.
    if (visible.IsEmpty() || visible.ToBool())
        showAndActivate(window);
    else
        closeWindow(window);
    return 0;
}

int deleteView(Action *action)
{
    auto *view = dynamic_cast<jovTools::jovView *>(viewableOfType(arg(action, "view"), "jovView"));
    if (!view)
        return 1;
    // Without "later" the view is gone before this command returns, so a caller that still uses
    // the view must ask for "later".
    if (arg(action, "later").ToBool())
        view->deleteLater();
    else
        delete view;
    return 0;
}

int showDrawer(Action *action)
{
    // Runs before the drawer is looked up, so the others are hidden even when the id is unknown. A
    // toggle below also reads isOpen() after this.
    if (arg(action, "hideothers").ToBool())
        Drawer::hideAll();
    auto *drawer = dynamic_cast<Drawer *>(viewableOfType(arg(action, "drawer"), "Drawer"));
    if (!drawer)
        return 1;
    const jovString visible = arg(action, "visible").ToLower();
    if (visible == "toggle" || visible == "switch")
        drawer->openDrawer(!drawer->isOpen());
    else
        drawer->openDrawer(visible.IsEmpty() || !visible.StartsWith("f"));
    return 0;
}

// A whole decimal number; anything else reads as 0.
float wholeNumber(const jovString &text)
{
    // " 42 " gives 42, while "12.5", "12px" and a number too large for an int give 0.
    bool ok = false;
    const int value = QString::fromUtf8(text.toCString(), text.Length()).trimmed().toInt(&ok, 10);
    return ok ? float(value) : 0.0f;
}

int setDrawerRect(Action *action)
{
    auto *drawer = dynamic_cast<Drawer *>(viewableOfType(arg(action, "drawer"), "Drawer"));
    if (!drawer)
        return 1;
    // Edges that are not given keep their present value. A given edge that is not a whole number
    // does not keep it: wholeNumber turns it into 0.
    jovRect rect = drawer->getSlideRect();
    const jovString left = firstArg(action, {"xmin", "minx", "left"});
    const jovString right = firstArg(action, {"xmax", "maxx", "right"});
    const jovString top = firstArg(action, {"ymin", "miny", "top"});
    const jovString bottom = firstArg(action, {"ymax", "maxy", "bottom"});
    if (!left.IsEmpty())
        rect.minPoint.x = wholeNumber(left);
    if (!right.IsEmpty())
        rect.maxPoint.x = wholeNumber(right);
    if (!top.IsEmpty())
        rect.minPoint.y = wholeNumber(top);
    if (!bottom.IsEmpty())
        rect.maxPoint.y = wholeNumber(bottom);
    drawer->setSlideRect(rect, arg(action, "closefirst").ToBool());
    return 0;
}

int findOverlappingViews(Action *action)
{
    // Outside developer mode the command ends here, before the data holder is changed or a box is
    // shown.
    if (!VornikApp::inDevMode())
        return 1;
    const jovString id = firstArg(action, {"interfacepanel", "view"});
    // The main panel stands in only when no id was given; an id that is not found leads to the
    // alert, not to the main panel.
    jovViewable *panel = nullptr;
    if (!id.IsEmpty())
        panel = viewableWithId(id);
    else if (hasWindowSystem())
        panel = MainFrame::getMainFrame()->getMainPanel();
    if (!panel) {
        jovTools::jovPrompt::alert(jovString("Unable to find interface panel with ID: ") + id, jovString());
        return 1;
    }
    const bool checkHidden = arg(action, "checkhidden").ToBool();
    const jovString recurseText = arg(action, "recurse");
    // Nested children are searched unless "recurse" is given and reads as false.
    const bool recurse = recurseText.IsEmpty() || recurseText.ToBool();
    // Emptied before the search, so that overlaps from an earlier run do not remain when this one
    // finds none.
    jovTools::jovDataHolder::setDataHolderValue("OverlapViews", jovString());
    std::vector<jovString> overlaps;
    panel->findOverlappingChildren(overlaps, !checkHidden, recurse);
    jovString report;
    // The text for no overlaps goes to the output and the box but not into the data holder, so an
    // empty "OverlapViews" means none were found.
    if (overlaps.empty()) {
        report = "No overlaps detected";
    } else {
        for (const jovString &entry : overlaps)
            report += jovString("OVERLAP: ") + entry + "\n";
        jovTools::jovDataHolder::setDataHolderValue("OverlapViews", report);
    }
    // Printed and flushed before the box opens, so the report can be read in the output while the
    // box is up.
    std::printf("%s\n", report.toCString());
    std::fflush(stdout);
    jovTools::jovPrompt::alert("Overlap Views", report);
    return 0;
}

// ---------------------------------------------------------------------------
// backgrounds, labels, smart images, mouse mode, copying and printing

// The colour of a name of the table, or of "r", "g" and "b" for the empty
// name; nothing for any other name.
std::optional<jovColor> colourArg(Action *action)
{
    struct Named
    {
        const char *name;
        float r, g, b;
    };
    // Parts run from 0 to 1. The wanted name is turned to lower case before comparing, so a new
    // entry must be written in lower case to be found.
    static const Named table[] = {
        {"blue", 0.0f, 0.0f, 1.0f},   {"green", 0.0f, 1.0f, 0.0f},  {"red", 1.0f, 0.0f, 0.0f},
        {"brown", 0.85f, 0.5f, 0.1f}, {"gray", 0.5f, 0.5f, 0.5f},   {"orange", 1.0f, 0.6f, 0.0f},
        {"purple", 0.5f, 0.0f, 0.5f}, {"yellow", 0.9f, 0.9f, 0.0f}, {"cyan", 0.0f, 0.8f, 0.9f},
        {"black", 0.0f, 0.0f, 0.0f},
    };
    const jovString name = arg(action, "color").ToLower();
    // "r", "g" and "b" are read only without a name: 1, 0.5 and 0 give an opaque orange. Both ways
    // set alpha to 1.
    if (name.IsEmpty())
        return jovColor(float(arg(action, "r").ToDouble()), float(arg(action, "g").ToDouble()),
                        float(arg(action, "b").ToDouble()), 1.0f);
    for (const Named &entry : table) {
        if (name == entry.name)
            return jovColor(entry.r, entry.g, entry.b, 1.0f);
    }
    // A name outside the table is kept apart from black, so that callers can fail instead of
    // painting.
    return std::nullopt;
}

// The background a command works on: the view's ("view" given), else a
// registered background renderer ("renderer"); the view is null for the latter.
struct BackgroundTarget
{
    // Null when nothing usable was found; commands test this field, not the view, since a view may
    // have no background renderer.
    jovTools::jovBackgroundRenderer *renderer = nullptr;
    // Set only when the target came from "view"; it is what gets redrawn after a change.
    jovTools::jovView *view = nullptr;
};

BackgroundTarget backgroundTarget(Action *action)
{
    BackgroundTarget target;
    const jovString viewId = arg(action, "view");
    // Once "view" is given the choice is settled: if no such view exists the target stays empty,
    // and "renderer" is not tried.
    if (!viewId.IsEmpty()) {
        if (jovTools::jovView *view = viewWithId(viewId)) {
            target.view = view;
            target.renderer = view->getBackgroundRenderer();
        }
        return target;
    }
    const jovString rendererId = arg(action, "renderer");
    if (!rendererId.IsEmpty()) {
        jovTools::jovViewRenderer *renderer = jovTools::jovViewRenderer::getRendererWithId(rendererId);
        // The lookup covers renderers of other kinds too, so the kind is checked before the cast.
        if (renderer && renderer->isRendererType(jovTools::RENDERER_BACKGROUND))
            target.renderer = dynamic_cast<jovTools::jovBackgroundRenderer *>(renderer);
    }
    return target;
}

int setBackgroundColor(Action *action)
{
    const BackgroundTarget target = backgroundTarget(action);
    if (!target.renderer)
        return 1;
    const std::optional<jovColor> colour = colourArg(action);
    if (!colour)
        return 1;
    target.renderer->setBackgroundColor(*colour);
    // A renderer found by its own id comes without a view, so no redraw is asked for here.
    if (target.view)
        target.view->updateViewable();
    return 0;
}

int addViewImage(Action *action)
{
    const BackgroundTarget target = backgroundTarget(action);
    if (!target.renderer)
        return 1;
    const char horizontal = firstLower(arg(action, "halign"));
    const char vertical = firstLower(arg(action, "valign"));
    // Only the first letter counts, and anything other than left or right, or top or bottom on the
    // next line, is centred.
    const int hAlign = horizontal == 'l' ? jovTools::jovAlignLeft : horizontal == 'r' ? jovTools::jovAlignRight
                                                                                      : jovTools::jovAlignCenter;
    const int vAlign = vertical == 't' ? jovTools::jovAlignTop : vertical == 'b' ? jovTools::jovAlignBottom
                                                                                 : jovTools::jovAlignCenter;
    const jovString image = arg(action, "image");
    // A view's picture is looked up with the view's own drawing tool, a bare renderer's with the
    // renderer's. The check comes before addImage, so a refused picture is not added.
    jovTools::jovGraphicsTool *tool = target.view ? target.view->getDrawTool() : target.renderer->getRenderDrawTool();
    if (!pageMayShowPictures(action, tool, {image}))
        return 1;
    target.renderer->addImage(target.view, image,
                              jovPosition(float(arg(action, "x").ToDouble()), float(arg(action, "y").ToDouble())),
                              hAlign, vAlign);
    if (target.view)
        target.view->updateViewable();
    return 0;
}

int clearViewImages(Action *action)
{
    const BackgroundTarget target = backgroundTarget(action);
    if (!target.renderer)
        return 1;
    target.renderer->clearTextAndImages(true, true);
    if (target.view)
        target.view->updateViewable();
    return 0;
}

int addLabel(Action *action)
{
    jovViewable *target = viewableWithId(arg(action, "view"));
    // The active page of a given tab view takes the place of "view". If there is no such tab view
    // or no active page, "view" stays the target.
    if (auto *tabs = dynamic_cast<jovTools::jovTabView *>(viewableWithId(arg(action, "tabview")))) {
        if (jovViewable *page = tabs->getActiveTabView())
            target = page;
    }
    auto *view = target && target->isViewableType("jovView") ? dynamic_cast<jovTools::jovView *>(target) : nullptr;
    if (!view)
        return 1;
    jovString text = arg(action, "text");
    // Missing text ends the command, so "PROMPT" is the way to ask for a label that starts with
    // empty text.
    if (text.IsEmpty())
        return 1;
    if (text == "PROMPT")
        text = jovString();
    const jovString x = arg(action, "x");
    const jovString y = arg(action, "y");
    const jovPosition centre = view->getRect().center();
    // Each coordinate falls back on its own: "x" 30 without "y" puts the label at 30 across and at
    // the middle of the view's height.
    const jovPosition position(x.IsEmpty() ? centre.x : float(x.ToLong()), y.IsEmpty() ? centre.y : float(y.ToLong()));
    jovViewable *label =
        view->createTextLabel(text, position, arg(action, "font"), true, arg(action, "locked").ToBool());
    const jovString background = arg(action, "bgcolor");
    // Up to three parts are read: "0.9, 0.8" gives red 0.9, green 0.8 and blue 0. A part that is
    // not a number reads as 0, and further parts are ignored.
    if (label && !background.IsEmpty()) {
        float parts[3] = {0.0f, 0.0f, 0.0f};
        const QList<QByteArray> values = QByteArray(background.toCString(), background.Length()).split(',');
        for (int i = 0; i < 3 && i < values.size(); ++i)
            parts[i] = values[i].trimmed().toFloat();
        // Set before the colour, and for any kind of label; the colour itself needs a label that
        // is a jovView with a background renderer.
        label->setTransparent(false);
        if (auto *labelView = dynamic_cast<jovTools::jovView *>(label)) {
            if (labelView->getBackgroundRenderer())
                labelView->getBackgroundRenderer()->setBackgroundColor(jovColor(parts[0], parts[1], parts[2], 1.0f));
            labelView->updateViewable();
        }
    }
    return 0;
}

int advanceSmartImage(Action *action)
{
    jovTools::jovSmartImage *image = jovTools::jovSmartImage::getSmartImageWithId(arg(action, "id"));
    if (!image)
        return 1;
    const jovString sequence = arg(action, "sequenceactions");
    // Sequence actions run unless the argument is given and reads as false.
    const bool actions = sequence.IsEmpty() || sequence.ToBool();
    const jovString steps = arg(action, "steps");
    const jovString toImage = arg(action, "toimage");
    // "steps" wins over "toimage", and with neither the image moves on by one.
    if (!steps.IsEmpty())
        image->advanceImage(int(steps.ToLong()), actions);
    else if (!toImage.IsEmpty())
        image->advanceImage(toImage, actions);
    else
        image->advanceImage(1, actions);
    return 0;
}

int runSmartImageTimer(Action *action)
{
    jovTools::jovSmartImage *image = jovTools::jovSmartImage::getSmartImageWithId(arg(action, "id"));
    if (!image)
        return 1;
    const jovString mode = arg(action, "mode");
    if (mode == "start") {
        const jovString millis = arg(action, "millis");
        // A missing or negative "millis" starts the timer with 0. The mode is compared as given,
        // not lowered as in setMouseMode, and any mode but "start" and "stop" returns 1.
        const int interval = millis.IsEmpty() ? 0 : int(millis.ToLong());
        image->startTimer(interval > 0 ? interval : 0);
        return 0;
    }
    if (mode == "stop") {
        image->stopTimer();
        return 0;
    }
    return 1;
}

int setMouseMode(Action *action)
{
    jovTools::jovMouse::setMode(arg(action, "mode").ToLower());
    // Reads the mode back from jovMouse instead of using the argument, so copying and printing
    // follow the mode in force. The broadcast comes last, so listeners find both already set.
    jovTools::jovView::setCopyPrintMode(jovTools::jovMouse::getMode() == "copyprint");
    jovTools::Broadcaster::Broadcast("MouseModeChanged", arg(action, "model"));
    return 0;
}

int setScribbleColor(Action *action)
{
    const std::optional<jovColor> colour = colourArg(action);
    if (!colour)
        return 1;
    // Sent to all models, with the three parts as text; the alpha is left out.
    jovTools::Broadcaster::Broadcast("PenColorChanged", "ALL_MODELS",
                                     {{"Red", jovString::stringFromFloat(colour->red)},
                                      {"Green", jovString::stringFromFloat(colour->green)},
                                      {"Blue", jovString::stringFromFloat(colour->blue)}});
    return 0;
}

int copyView(Action *action)
{
    jovViewable *viewable = viewableWithId(arg(action, "view"));
    bool copied = false;
    // A jovView makes its own copy. An HtmlView is grabbed from its widget as a pixmap, and any
    // other kind of view is not copied.
    if (auto *view = viewable && viewable->isViewableType("jovView") ? dynamic_cast<jovTools::jovView *>(viewable)
                                                                      : nullptr) {
        copied = view->copyView();
    } else if (viewable && viewable->isViewableType("HtmlView") && viewable->getWidget()) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->setPixmap(viewable->getWidget()->grab(), QClipboard::Clipboard);
            copied = true;
        }
    }
    // Without a fresh copy the clipboard may still hold something older, which must not be written
    // to the file.
    if (!copied)
        return 1;
    // Without a file the clipboard copy is the whole job. If the page may not write there, the
    // file is skipped and the command still returns 0, as the copy was made.
    const jovString file = arg(action, "file");
    // A page writes the picture only where pages write files (appactions::pageMayWrite).
    if (!file.IsEmpty() && appactions::pageMayWrite(action, file)) {
        // Opened before the write, so that passed() below can answer for it.
        appactions::PageWrites writes(action);
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            // Made whole first, then written as pages write files.
            const QString path = QString::fromUtf8(file.toCString(), file.Length());
            // The buffer writes into this array, so the array must outlive it. The file's suffix
            // picks the picture format: "view.png" is saved as png. The conditions run in order,
            // so the file is noted as a page's only after it was written.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            // What the picture shows (a page, a page's text in a view) is
            // not known: its file is a page's wherever it lies, as the
            // picture on the clipboard is.
            if (buffer.open(QIODevice::WriteOnly)
                && clipboard->image().save(&buffer, QFileInfo(path).suffix().toLatin1().constData())
                && jovTools::pagefiles::writeFile(path, bytes))
                jovTools::pagefiles::notePageTextFile(file);
        }
        if (!writes.passed())
            return 1;
    }
    return 0;
}

void registerRows()
{
    // Joins command names to handlers. "setmousemode" and "selectmousemode" share one, so a change
    // to setMouseMode alters both.
    Commands::add({
        {"moveviewable", moveViewable},
        {"setviewrect", setViewRect},
        {"raiseview", [](Action *action) {
            // Returns 0 even when there is no such view or it has no widget, so a caller cannot
            // tell whether anything was raised.
            if (jovViewable *view = viewableWithId(arg(action, "view"))) {
                if (QWidget *widget = view->getWidget())
                    widget->raise();
            }
            return 0;
        }},
        {"showview", showView},
        {"maximizeview", [](Action *action) {
            if (hasWindowSystem()) {
                MainFrame *frame = MainFrame::getMainFrame();
                // Only a word starting with "t" maximizes; a missing argument brings the frame
                // back to its normal size. The frame is activated in both cases.
                if (firstLower(arg(action, "maximized")) == 't')
                    frame->showMaximized();
                else
                    frame->showNormal();
                frame->activateWindow();
            }
            return 0;
        }},
        {"closewindow", [](Action *action) {
            // Only a view of type "jovWindow" is accepted, so this command cannot close a plain
            // view.
            jovViewable *window = viewableOfType(arg(action, "window"), "jovWindow");
            if (!window)
                return 1;
            closeWindow(window);
            return 0;
        }},
        {"closeactivewindow", closeActiveWindow},
        {"openwindowatcenter", openWindowAtCenter},
        {"deleteview", deleteView},
        {"hidefloatingwindows", [](Action *) {
            FloatingWindow::HideFloatingWindows();
            return 0;
        }},
        {"showdrawer", showDrawer},
        {"setdrawerrect", setDrawerRect},
        {"findoverlappingviews", findOverlappingViews},
        {"setbackgroundcolor", setBackgroundColor},
        {"addviewimage", addViewImage},
        {"clearviewimages", clearViewImages},
        {"addlabel", addLabel},
        {"advancesmartimage", advanceSmartImage},
        {"runsmartimagetimer", runSmartImageTimer},
        {"setmousemode", setMouseMode},
        {"selectmousemode", setMouseMode},
        {"setscribblecolor", setScribbleColor},
        {"copyview", copyView},
        {"printview", [](Action *action) {
            // An unknown view prints nothing and still returns 0.
            if (jovTools::jovView *view = viewWithId(arg(action, "view")))
                view->printViewable();
            return 0;
        }},
    });
}

} // namespace viewcommands

void registerViewCommands()
{
    viewcommands::registerRows();
}

} // namespace vornik
