#pragma once
// Helpers shared by the function kinds of this folder.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovPosition;
class jovProjectile;
} // namespace jovTools

namespace ZylModel {

class ModelSite;
class SimulationSiteImp;
class VisibleModel;

namespace functionsupport {

// The running site of a model site; null without one.
SimulationSiteImp *simulationSiteOf(ModelSite *site);
// Whether a rectangle or circle shape holds the point (bounds included);
// false for lines and other shapes.
bool shapeContains(jovTools::jovProjectile *shape, const jovTools::jovPosition &point);

// A count from a number of the model file: its whole part, plus one with the
// probability of its fraction (one uniform draw when the fraction is not 0);
// 0 for a number below 1e-37 or not a number, and at most 32767.
int probabilisticCount(float number);

// The path of a file named by a rule: the experiment folder + "/" + name when
// the file is there, else the lab folder + "/" + name; empty when neither
// holds it. A name that leads out of the folder (an absolute path, "..", a
// link elsewhere) is not looked up there.
jovTools::jovString findModelFile(VisibleModel *model, const jovTools::jovString &name);

} // namespace functionsupport
} // namespace ZylModel
