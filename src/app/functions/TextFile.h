#pragma once
// The text of a file. Since the text may reach pages, only what a page may
// read is read (jovTools::pagefiles): files inside the folders the
// application object names readable (by default the folders pages read in:
// the running lab's module folders, the shared labs folder and the save
// folder), judged by their path with links resolved and again on the file
// that was opened, so neither ".." nor a link leads out of them; the
// program's own secret files (jovTools::pageaccess::isSecretFile) are never
// read.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class TextFile : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
