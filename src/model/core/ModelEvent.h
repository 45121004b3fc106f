#pragma once
// On-demand events of the model. Least form: owned objects the model can
// release; the model events proper replace them.

namespace ZylModel {

class ModelEvent
{
public:
    virtual ~ModelEvent() = default;
};

class ModelEventMF
{
public:
    virtual ~ModelEventMF() = default;
};

} // namespace ZylModel
