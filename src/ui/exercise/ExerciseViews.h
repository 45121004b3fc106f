#pragma once
// The exercise views of the genetics and diagram labs and the commands that
// drive them: the sequence comparator, box-and-arrow diagrams, the nucleotide
// drawing of the landscapes, info windows, breeding tool windows and
// calculators.

namespace vornik {

// Registers the view types with the interface loader, the lab tool commands
// and the answers to the data-holder functions about the views.
void installExerciseViews();
void uninstallExerciseViews();

// The lab tool commands alone (installExerciseViews registers them too).
void registerLabToolCommands();

} // namespace vornik
