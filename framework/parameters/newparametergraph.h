#pragma once

#include "parameterhandler.h"

#include <vector>

// A handler that chains further handlers, so one object answers for several blocks of the
// plain index space. Children are not owned.
class NewParameterGraph : public ParameterHandler
{
public:
    NewParameterGraph() = default;
    NewParameterGraph(ParameterTypeSet* set, int32_t part, uint64_t indexOffset, const std::string& text1,
                      const std::string& text2);
    // Copies the graph's own values; children stay with the original.
    NewParameterGraph(const NewParameterGraph& other) : ParameterHandler(other) {}
    NewParameterGraph& operator=(const NewParameterGraph& other)
    {
        ParameterHandler::operator=(other);
        return *this;
    }
    ~NewParameterGraph() override;

    ParameterHandler* getParameterHandler(int32_t part, int64_t index) override;
    size_t getNumParameters() const override;
    Parameter* getParameter(int64_t index) const override;
    const ParameterHandler* findHolder(int64_t index) const override;
    int64_t getParameterIndex(int32_t part, const std::string& name) const override;

    // Whatever a child broadcasts reaches the graph's own listeners.
    virtual void connect(ParameterHandler* handler);
    virtual void disconnect(ParameterHandler* handler);

protected:
    bool isInOwnRange(int64_t index) const;

    std::vector<ParameterHandler*> children;
};
