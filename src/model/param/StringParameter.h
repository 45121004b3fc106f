#pragma once
// The text parameter kinds live with the text-list kind.
#include "model/param/StringParameters.h"
