/*
 * Keeps a chain of installed views objects, newest first, and gives callers its head, or a
 * built-in default when none is installed. The methods here pass a request on to the next object;
 * at the end of the chain it comes to null, false or nothing, except the file question, which
 * opens a Qt dialog. The chain runs through mNext of the objects themselves and does not own them.
 */
#include "app/models/ModelCommandViews.h"

#include "jovTools/base/jovGlobals.h"

#include <QFileDialog>

namespace vornik {

using jovTools::jovString;

namespace {

ModelCommandViews *&installedViews()
{
    static ModelCommandViews *views = nullptr;
    return views;
}

} // namespace

ModelCommandViews *ModelCommandViews::instance()
{
    static ModelCommandViews defaults;
    ModelCommandViews *views = installedViews();
    return views ? views : &defaults;
}

void ModelCommandViews::install(ModelCommandViews *views)
{
    // Null empties the whole chain, not just its newest entry.
    if (!views) {
        installedViews() = nullptr;
        return;
    }
    // Taken out first, so installing an object again moves it to the front; otherwise reinstalling
    // the head would make its mNext point to itself.
    uninstall(views);
    views->mNext = installedViews();
    installedViews() = views;
}

void ModelCommandViews::uninstall(ModelCommandViews *views)
{
    // The link is the address of the pointer leading to an entry, so the head needs no case of its
    // own: removing B from A, B, C writes C into A's mNext. An object not in the chain is left
    // untouched.
    for (ModelCommandViews **link = &installedViews(); *link; link = &(*link)->mNext) {
        if (*link == views) {
            *link = views->mNext;
            views->mNext = nullptr;
            return;
        }
    }
}

LandscapeAccess *ModelCommandViews::findLandscape(const jovString &viewId)
{
    return mNext ? mNext->findLandscape(viewId) : nullptr;
}

void ModelCommandViews::deselectIndividualsInAllLandscapes()
{
    if (mNext)
        mNext->deselectIndividualsInAllLandscapes();
}

TraitEditAccess *ModelCommandViews::findTraitTextEdit(const jovString &viewId)
{
    return mNext ? mNext->findTraitTextEdit(viewId) : nullptr;
}

bool ModelCommandViews::infoWindowsOpen()
{
    return mNext && mNext->infoWindowsOpen();
}

void ModelCommandViews::closeAllInfoWindows()
{
    if (mNext)
        mNext->closeAllInfoWindows();
}

bool ModelCommandViews::showIndividualInfoWindow(ZylModel::Individual *individual, ZylModel::VisibleModel *model,
                                                 ZylModel::SimulationSite *site, const jovTools::jovPosition &screenPoint)
{
    return mNext && mNext->showIndividualInfoWindow(individual, model, site, screenPoint);
}

jovString ModelCommandViews::askForFile(const jovString &message, const jovString &folder, const jovString &filter,
                                        bool save)
{
    // The next object's answer is final: an empty one does not open the dialog here.
    if (mNext)
        return mNext->askForFile(message, folder, filter, save);
    if (!jovGlobals::gHasGui)
        return jovString();
    QString path;
    if (save) {
        path = QFileDialog::getSaveFileName(nullptr, message.toQString(), folder.toQString(), filter.toQString());
        // A typed "run" becomes "run.xml"; a cancelled dialog's empty path stays empty, so callers
        // can still tell it from a choice.
        if (!path.isEmpty() && filter == "*.xml" && !path.endsWith(QLatin1String(".xml")))
            path += QLatin1String(".xml");
    } else {
        path = QFileDialog::getOpenFileName(nullptr, message.toQString(), folder.toQString(), filter.toQString());
    }
    return jovString(path);
}

} // namespace vornik
