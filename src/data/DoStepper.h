#pragma once
// Base of every element that refreshes when its model has advanced: it takes
// new data only when its model is idle and the timestep passes its filter, and
// redraws after every update pass. All do-steppers live in one registry.

#include "data/TimestepFilter.h"
#include "data/StatOwner.h"
#include "jovTools/text/jovString.h"

#include <map>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class ActionQueue;
class ModelUser;

class DoStepper : public StatOwner, public TimestepFilter
{
public:
    explicit DoStepper(ModelUser *modelUser);
    ~DoStepper() override;

    DoStepper(const DoStepper &) = delete;
    DoStepper &operator=(const DoStepper &) = delete;

    virtual void updateDoStepper() = 0; // take new data from the model
    virtual void redrawDoStepper() = 0; // repaint from the data already taken

    void setDoStepperId(const jovTools::jovString &id);
    void configureWithXML(const jovTools::jovString &id, jovTools::jovXMLElement *element);
    ZylModel::VisibleModel *getDoStepperModel() const;
    // True when the model is idle and its timestep passes the filter; the
    // timestep read is stored where asked. Updating once per timestep, a
    // stepper updates again at the timestep it last updated at when its
    // model is another one now (a model file loaded in its place).
    bool checkModelStateAndTimestep(int *timestep);

    int getLastUpdatedTimestep() const { return mLastUpdatedTimestep; }
    void setLastUpdatedTimestep(int step) { mLastUpdatedTimestep = step; }
    bool updatesOncePerTimestep() const { return mOncePerTimestep; }
    void setUpdateOncePerTimestep(bool once) { mOncePerTimestep = once; }

    // registry
    static void UpdateDoSteppers(ZylModel::VisibleModel *model, DoStepper *skip);
    static void RedrawDoSteppers();
    static void UpdateDoStepperWithId(const jovTools::jovString &id, ActionQueue *queue);
    static DoStepper *GetDoStepperWithId(const jovTools::jovString &id);
    static void ResetDoSteppersWithModel(ZylModel::VisibleModel *model);
    static void DisableAllDoSteppers();

private:
    static std::multimap<jovTools::jovString, DoStepper *> &registry();
    static void removeFromRegistry(DoStepper *stepper);

    ModelUser *mModelUser;
    int mLastUpdatedTimestep = -1;
    const ZylModel::VisibleModel *mLastUpdatedModel = nullptr; // never read through
    bool mOncePerTimestep = false;
};

} // namespace vornik
