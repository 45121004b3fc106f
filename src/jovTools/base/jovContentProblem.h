#pragma once
// A fault in a lab's content that leaves part of the lab without effect (a
// statistic that does not exist, a picture file that cannot be read): one
// line on standard error always and, in development mode (property
// "dev.mode"), an alert with the same text too. A fault that keeps the lab
// from loading as it should (an interface file that does not read) is
// alerted whatever the mode.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

enum class ContentAlert { InDevelopmentMode, Always };
void reportContentProblem(const jovString &text, ContentAlert alert = ContentAlert::InDevelopmentMode);
// Each message as a problem of the place: "place: message".
void reportContentProblems(const jovString &place, const std::vector<jovString> &messages);
// The place of an element of that kind: 'Graph "Populations"', or 'Graph'
// without an id.
jovString contentPlace(const char *kind, const jovString &id);

} // namespace jovTools
