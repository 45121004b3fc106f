#pragma once
// A model-wide rule. Least form: an owned object the model can release; the
// model rule base proper replaces it.

namespace ZylModel {

class ModelRule
{
public:
    virtual ~ModelRule() = default;
};

} // namespace ZylModel
