#include "jovTools/base/jovTrash.h"

namespace jovTools {

jovTrash jovTrash::sTrash;

} // namespace jovTools
