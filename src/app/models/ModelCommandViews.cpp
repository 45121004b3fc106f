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
    installedViews() = views;
}

LandscapeAccess *ModelCommandViews::findLandscape(const jovString &)
{
    return nullptr;
}

void ModelCommandViews::deselectIndividualsInAllLandscapes() {}

TraitEditAccess *ModelCommandViews::findTraitTextEdit(const jovString &)
{
    return nullptr;
}

bool ModelCommandViews::infoWindowsOpen()
{
    return false;
}

void ModelCommandViews::closeAllInfoWindows() {}

jovString ModelCommandViews::askForFile(const jovString &message, const jovString &folder, const jovString &filter,
                                        bool save)
{
    if (!jovGlobals::gHasGui)
        return jovString();
    QString path;
    if (save) {
        path = QFileDialog::getSaveFileName(nullptr, message.toQString(), folder.toQString(), filter.toQString());
        if (!path.isEmpty() && filter == "*.xml" && !path.endsWith(QLatin1String(".xml")))
            path += QLatin1String(".xml");
    } else {
        path = QFileDialog::getOpenFileName(nullptr, message.toQString(), folder.toQString(), filter.toQString());
    }
    return jovString(path);
}

} // namespace vornik
