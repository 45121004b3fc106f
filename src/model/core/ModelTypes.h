#pragma once
// Small shared types of the engine: the model's setting enumerations, the
// environment kinds, the grid description of an environment on a site and one
// entry of a species probability table.

namespace ZylModel {

class Species;

// What an individual meets at the border of a site. 4 is not an edge type.
enum EdgeType {
    ReflectingEdge = 0,
    AbsorbingEdge = 1,
    WraparoundEdge = 2,
    StickyEdge = 3,
};

// Which sites take part in a step.
enum SiteSimulationMode {
    SimulateAllSites = 0,
    SimulateSelectedSite = 1,
    SimulateMarkedSites = 2,
};

// What a reset restores.
enum ResetMode {
    SelectedSiteReset = 0,
    AllSitesReset = 1,
    ReloadSimDataReset = 2,
};

// How an environment lays its values over a site.
enum EnvironmentLayerType {
    GridLayer = 0,   // one value per grid cell
    ObjectLayer = 1, // one value per placed object
};

// What an environment's cells or objects hold.
enum VariableType {
    DiscreteVariable = 0,
    QuantitativeVariable = 1,
};

// Rows, columns and cell size of the grid layer of one environment on a site.
struct GridSpatialInfo
{
    int rows = 0;
    int columns = 0;
    float cellSize = 0.0f;
};

// One entry of a probability table: a species and the chance of settling as
// (or passing to) that species.
struct SpeciesProb
{
    Species *species = nullptr;
    float probability = 0.0f;
};

} // namespace ZylModel
