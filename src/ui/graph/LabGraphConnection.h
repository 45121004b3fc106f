#pragma once
// Puts the lab's graphs into the program, once at start-up:
//  - the interface loader makes a vornik::Graph of each "Graph" element, a
//    vornik::InteractiveGraph of each "InteractiveGraph" element and a
//    vornik::StatTable of each "StatTable" element;
//  - the renderer factory lets any view carry a lab graph as a renderer;
//  - the graph actions: "resetgraph" clears a lab graph named by its view
//    id; "setgraphbounds" ("shiftgraphbounds"), "playbackgraph",
//    "showgraphscroller", "makelinearfit" and "clearlinearfit" act on any
//    graph. A view of another kind is never taken for a graph;
//  - the renderer actions "configuregraphrenderer", "enablerenderer"
//    ("enablegraphrenderer") and "cleargraphrendererdata", on renderers
//    found by their id; "setfunctionvalues" ("setgraphfunctionvalues", which
//    waits for the model of the function renderer's graph) on a function
//    found by its id or through its renderer; "editdataset" on a data set of
//    a scatter renderer of a graph; "clearinteractivegraph" removes the
//    points of a set of an interactive graph and empties its renderer.

namespace vornik {

void installLabGraphs();
// Takes the registrations back (tests).
void uninstallLabGraphs();

} // namespace vornik
