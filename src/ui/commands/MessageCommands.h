#pragma once
// The lab window's commands that talk to the student: status texts, message
// boxes, the version box and the general question "promptuser"; and
// "updateparameteredit" ("updateparamedit"), which shows a model parameter in
// its text edit or spreads a number map into data holders. Registered once
// from installLabControls.

namespace vornik {

void registerMessageCommands();

} // namespace vornik
