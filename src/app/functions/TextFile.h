#pragma once
// The text of a file. Only files inside the folders the application object
// names readable (the base, module, download and save folders) are read,
// judged by their canonical path with links resolved, so neither ".." nor a
// link leads out of them; the program's own secret files
// (jovTools::pageaccess::isSecretFile) are never read, since the text may
// reach pages.

#include "app/functions/DataHolderFunction.h"

#include <vector>

namespace vornik {

class TextFile : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;

    // The canonical path of an existing file inside one of the folders,
    // else the empty text.
    static jovTools::jovString resolveReadablePath(const jovTools::jovString &path,
                                                   const std::vector<jovTools::jovString> &folders);
};

} // namespace vornik
