#include "jovTools/util/jovTrash.h"

namespace jovTools {

jovTrash jovTrash::sTrash;

} // namespace jovTools
