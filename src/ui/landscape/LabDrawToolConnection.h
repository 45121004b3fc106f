#pragma once
// Makes the lab drawing tool the one the runtime's lab loading fills, empties
// and releases, and lets viewables reach its images and fonts:
//  - the runtime's lab drawing tool becomes vornik::DrawTool's single tool,
//    emptied of its images and trait codes at each lab load ("draw tool") and
//    released at quit;
//  - the lab part "draw tool traits" forgets the trait codes, orientation
//    traits and species draw orders of the lab before and configures the tool
//    from every root of the interface description (its "DrawTraitCodes" and
//    "SpeciesDrawOrder");
//  - viewables find image cursors and configuration-string fonts in the
//    drawing tool they name, else the global one.
// Called once at start-up.

namespace vornik {

void installLabDrawTool();

} // namespace vornik
