/*
 * Helpers that lead from the abstract model classes to their concrete ones and turn rule input
 * into usable values. They test their input first and answer a misfit with null, false, 0 or an
 * empty string, so callers have to check the result.
 */
#include "model/function/FunctionSupport.h"

#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/organism/Draws.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"

#include <QDir>
#include <QFileInfo>

namespace ZylModel {
namespace functionsupport {

SimulationSiteImp *simulationSiteOf(ModelSite *site)
{
    if (!site)
        return nullptr;
    if (auto *imp = dynamic_cast<ModelSiteImp *>(site))
        return imp->getSimulationSiteImp();
    // For other site classes the cast gives null when their site is not a SimulationSiteImp.
    return dynamic_cast<SimulationSiteImp *>(site->getSimulationSite());
}

bool shapeContains(jovTools::jovProjectile *shape, const jovTools::jovPosition &point)
{
    if (!shape)
        return false;
    // The type tag picks the cast; should tag and class disagree, the answer is false.
    switch (shape->getObjectType()) {
    case jovTools::jovProjectile::MOVING_RECT:
        if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape))
            return rect->contains(point);
        return false;
    case jovTools::jovProjectile::MOVING_CIRCLE:
        if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape))
            return circle->contains(point);
        return false;
    default:
        return false;
    }
}

int probabilisticCount(float number)
{
    // Negated so that not-a-number, which fails such comparisons, also gives 0.
    if (!(number > 0.0f))
        return 0;
    if (!(number < 32767.0f))
        return 32767;
    const int whole = int(number);
    const float fraction = number - float(whole);
    // 2.25 gives 3 when the draw is below 0.25, else 2; a whole number uses up no draw.
    if (fraction > 0.0f && fraction > Draws::random01())
        return whole + 1;
    return whole;
}

jovTools::jovString findModelFile(VisibleModel *model, const jovTools::jovString &name)
{
    auto *concrete = dynamic_cast<Model *>(model);
    if (!concrete || name.IsEmpty())
        return jovTools::jovString();
    const QString relative = name.toQString();
    if (QDir::isAbsolutePath(relative))
        return jovTools::jovString();
    // Cleaning folds inner steps first: "a/../../b" becomes "../b" and is refused.
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned == ".." || cleaned.startsWith("../"))
        return jovTools::jovString();
    for (const jovTools::jovString &folder : {concrete->getExpDir(), concrete->getLabDir()}) {
        if (folder.IsEmpty())
            continue;
        const QString path = folder.toQString() + "/" + relative;
        const QFileInfo file(path);
        if (!file.isFile())
            continue;
        const QString root = QDir(folder.toQString()).canonicalPath();
        const QString target = file.canonicalFilePath();
        // Both paths have their links resolved; the added slash keeps "/lab2/x" from counting as
        // part of "/lab".
        if (root.isEmpty() || !target.startsWith(root + "/"))
            continue;
        return jovTools::jovString(path);
    }
    return jovTools::jovString();
}

} // namespace functionsupport
} // namespace ZylModel
