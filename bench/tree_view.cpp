// The lineage tree view after every step: a run's tree of 200 leaves with 3
// markers on each lineage, built into a new view and then refreshed and
// painted 100 times, against a plain QPainter loop that paints the same node
// pictures, elbow branches and label boxes 101 times.

#include "app/models/ModelManager.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/site/SimulationData.h"
#include "model/site/ZylTree.h"
#include "ui/landscape/DrawTool.h"
#include "ui/timeviews/TreeNodeView.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLeaves = 200;
// The markers land at times 60, 65 and 70. From a count of five on, the last would fall at 80 or
// later, the time the leaves are brought up to in lineage().
constexpr int kMarkersPerLineage = 3;
// Counts the repaints after the first one. The plain loop therefore runs to i <= kRefreshes,
// giving 101 paints on both sides.
constexpr int kRefreshes = 100;
// Width and height are also written as literals in the ScreenRect of the TreeView element below,
// so a change here has to be made there too.
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRepetitions = 3;

std::unique_ptr<jovTools::jovXMLElement> xml(const std::string &text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(
        jovTools::jovXMLElement::createFromString(jovTools::jovString(text.c_str()), false, false));
}

// Held in one static object, so the model, its registration and the view's element outlive every
// view built from them. The timed benchmark and the scene() that feeds the reference both use it
// and thus show the same tree.
struct Lineage
{
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    vornik::DrawTool *tool = nullptr;
    std::unique_ptr<jovTools::jovXMLElement> element;
};

// A run whose tree splits its one population into 200 lineages, then marks
// each lineage three times.
Lineage &lineage()
{
    static Lineage l;
    // The model pointer doubles as the mark that setup has run, so later calls return at once and
    // add no second set of junctions.
    if (l.model)
        return l;
    ZylModel::registerEngine();
    l.model = new ZylModel::Model();
    std::vector<jovTools::jovString> errors;
    std::unique_ptr<jovTools::jovXMLElement> root =
        xml("<ZylTumbalModel><ModelName>lin</ModelName><EdgeType>reflecting</EdgeType>"
            "<ConstructingTree>true</ConstructingTree><Site><SiteName>North</SiteName><SiteRect><MinPoint><X>0</X>"
            "<Y>0</Y></MinPoint><MaxPoint><X>100</X><Y>50</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>"
            "<Species><SpeciesName>Moss</SpeciesName><InitializationRule><ImmigrationRule><MixMatch>true</MixMatch>"
            "<RuleName>Arrive</RuleName><Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>"
            "Number of immigrants</ParameterName><ParameterValue>4</ParameterValue></Parameter></Number>"
            "<Placer><PlacerName>Fixed Position</PlacerName><Parameter><ParameterName>X Position</ParameterName>"
            "<ParameterValue>50</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName>"
            "<ParameterValue>25</ParameterValue></Parameter></Placer><SiteName>North</SiteName></ImmigrationRule></InitializationRule></Species></ZylTumbalModel>");
    if (!l.model->loadModel(root.get(), &errors))
        std::fprintf(stderr, "the lineage model did not load\n");
    // The view finds its model by this name: the ModelId in the TreeView element has to be the
    // same "lin".
    l.registry.addModel("lin", l.model, true);
    auto *run = dynamic_cast<ZylModel::SimulationData *>(l.model->getTweakableSimulationData());
    ZylModel::ZylTree *tree = run ? run->getTree() : nullptr;
    if (!tree || !tree->getRootNode()) {
        std::fprintf(stderr, "the lineage model has no tree\n");
        return l;
    }
    // Four junctions share each time step, since the counter is divided by 4: the counter runs
    // from 1 to 199 and the junction times from 0 to 49. All splits thus lie before the first
    // marker at 60.
    unsigned int time = 1;
    std::vector<jovTools::jovString> leaves{"North"};
    // The loop adds one leaf a turn, so 199 junctions bring the single "North" to 200 leaves. The
    // size also makes each child's name unique.
    while (int(leaves.size()) < kLeaves) {
        const jovTools::jovString child = jovTools::jovString("L") + jovTools::jovString::stringFromInt(int(leaves.size()));
        // Splitting the leaf in the middle of the list spreads the branching over many lineages.
        // With one leaf, North splits off L1; with two, L1 splits off L2; with three, L1 splits
        // again into L3; with four, L2 splits off L4.
        tree->addJunction(leaves[leaves.size() / 2], leaves[leaves.size() / 2], child, time++ / 4);
        leaves.push_back(child);
    }
    for (int m = 0; m < kMarkersPerLineage; ++m)
        for (const jovTools::jovString &leaf : leaves)
            tree->addMarker(leaf, 60 + unsigned(m) * 5, "trait change");
    // Runs after all junctions and markers are in. Time 80 lies after the last marker at 70 and
    // inside the view's range of 0 to 100.
    tree->updateLeaves(80);
    l.tool = vornik::DrawTool::getDrawTool();
    // These pictures have the size and fill of the one the plain loop draws, so that neither side
    // has the costlier pixels.
    for (const char *name : {"RootNode", "JunctionNode", "MarkerNode"}) {
        auto *picture = new QImage(12, 12, QImage::Format_ARGB32);
        picture->fill(Qt::darkGreen);
        l.tool->addImage(name, picture);
    }
    l.element = xml("<TreeView><ViewId>Tree</ViewId><ModelId>lin</ModelId><ScreenRect><MinX>0</MinX><MinY>0</MinY>"
                    "<Width>1200</Width><Height>600</Height></ScreenRect><MinTime>0</MinTime><MaxTime>100</MaxTime>"
                    "<Style><TraitLabelBackgroundColor><R>1</R><G>1</G><B>0.8</B><A>1</A>"
                    "</TraitLabelBackgroundColor><TraitLabelBorderThickness>1</TraitLabelBorderThickness>"
                    "</Style></TreeView>");
    return l;
}

// Each iteration pays for constructing the view, its first update and paint, 100 more of each, and
// the view's destruction. The tree does not change between refreshes, so this is the cost of
// refreshing an unchanged tree. Loading the model happens in lineage(), before the timed loop
// begins.
void BM_TreeViewRefreshes(benchmark::State &state)
{
    Lineage &l = lineage();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32);
    for (auto _ : state) {
        vornik::TreeNodeView view(nullptr, l.tool, l.element.get());
        view.resize(kWidth, kHeight);
        view.updateDoStepper();
        view.render(&target);
        for (int i = 0; i < kRefreshes; ++i) {
            view.updateDoStepper();
            view.render(&target);
        }
        benchmark::DoNotOptimize(target.bits());
    }
}

// What the view shows, as plain shapes.
struct Scene
{
    std::vector<QPointF> pictures;
    std::vector<std::pair<QPointF, QPointF>> branches;
    std::vector<std::pair<QRectF, QString>> labels;
};

// Lays the tree out once with a real view and copies positions, label boxes and texts out of it as
// Qt values. Nothing in the scene points into the view, which is destroyed on return. The
// reference can then paint the same layout without paying for working it out.
Scene &scene()
{
    static Scene s;
    if (!s.pictures.empty())
        return s;
    Lineage &l = lineage();
    vornik::TreeNodeView view(nullptr, l.tool, l.element.get());
    view.resize(kWidth, kHeight);
    view.updateDoStepper();
    std::vector<jovTools::jovNode *> all;
    if (view.getTreeRoot())
        view.getTreeRoot()->traverseNodeTree(nullptr, nullptr, nullptr, nullptr, &all);
    // Reads through nodeSkin without a check, so callers must first make sure the node has one.
    auto at = [](jovTools::jovNode *node) {
        const jovTools::jovPosition p = node->nodeSkin->getPosition();
        return QPointF(p.x, p.y);
    };
    for (jovTools::jovNode *node : all) {
        if (!node->nodeSkin)
            continue;
        s.pictures.push_back(at(node));
        // A marker adds its picture and, if the view has one, its label, but starts no branch. The
        // branch across it is recorded from the non-marker node above.
        if (node->isMarkerNode()) {
            if (vornik::TreeNodeLabel *label = view.getLabelForNode(node)) {
                const jovTools::jovRect box = label->calcBoundRect();
                s.labels.emplace_back(QRectF(box.minPoint.x, box.minPoint.y, box.width(), box.height()),
                                      label->getCurrentText().toQString());
            }
            continue;
        }
        for (jovTools::jovNode *child : node->childNodes) {
            // Markers sit on a lineage between its junction and its end. Skipping to the first
            // node that is not a marker turns a lineage with three markers into one branch instead
            // of four short pieces. The result can be null, hence the check below.
            jovTools::jovNode *below = child->isMarkerNode() ? child->getFirstNonMarkerChild() : child;
            if (below && below->nodeSkin)
                s.branches.emplace_back(at(node), at(below));
        }
    }
    return s;
}

void BM_PlainPainterReference(benchmark::State &state)
{
    Scene &s = scene();
    QImage picture(12, 12, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32);
    for (auto _ : state) {
        // One turn more than kRefreshes, to match the view's first paint plus its 100 refreshes.
        for (int i = 0; i <= kRefreshes; ++i) {
            QPainter painter(&target);
            // Wipes the previous turn's drawing, so each turn is a full repaint.
            painter.fillRect(target.rect(), Qt::white);
            for (const QPointF &p : s.pictures)
                painter.drawImage(p - QPointF(6, 6), picture);
            painter.setPen(Qt::black);
            for (const auto &b : s.branches) {
                // The elbow's corner takes the child's x and the parent's y. For a parent at (100,
                // 50) and a child at (40, 200) it is (40, 50): one line runs vertically from the
                // child, the next horizontally to the parent.
                const QPointF bend(b.second.x(), b.first.y());
                painter.drawLine(b.second, bend);
                painter.drawLine(bend, b.first);
            }
            for (const auto &label : s.labels) {
                // The view's label background of 1, 1, 0.8 in 0 to 255 steps, as 0.8 * 255 is 204.
                painter.fillRect(label.first, QColor(255, 255, 204));
                painter.drawRect(label.first);
                painter.drawText(label.first, Qt::AlignLeft | Qt::AlignVCenter, label.second);
            }
        }
        benchmark::DoNotOptimize(target.bits());
    }
}

// One iteration already holds 101 paints, so the repetitions, not more iterations, provide the
// several timings from which the fastest is taken.
BENCHMARK(BM_TreeViewRefreshes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainPainterReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"tree view build and 100 refreshes / plain painter (target 10)", "BM_TreeViewRefreshes",
          "BM_PlainPainterReference"}});
}
