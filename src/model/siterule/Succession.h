#pragma once
// The succession table of a model. Least form: an owned object the model can
// release; the succession table proper replaces it.

namespace ZylModel {

class Succession
{
public:
    virtual ~Succession() = default;
};

} // namespace ZylModel
