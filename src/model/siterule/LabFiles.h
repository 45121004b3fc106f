#pragma once
// Data files that rules name by a parameter: looked up in the model's
// experiment folder, then its lab folder. Names are relative; absolute names
// and names with ".." are refused, and a file found must lie (after links
// are followed) inside the folder it was found in.

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class VisibleModel;

// The existing files the name may mean, experiment folder first; empty for a
// refused name or a model without folders.
std::vector<jovTools::jovString> labFileCandidates(VisibleModel *model, const jovTools::jovString &name);

} // namespace ZylModel
