#include "newparametergraph.h"

#include <algorithm>

NewParameterGraph::NewParameterGraph(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                     const std::string& text1, const std::string& text2)
    : ParameterHandler(set, part, indexOffset, text1, text2)
{
}

// Children may be members of a derived class and gone by now: they are left alone.
NewParameterGraph::~NewParameterGraph() = default;

bool NewParameterGraph::isInOwnRange(int64_t index) const
{
    return ParameterHandler::isIndexInsideRange(index);
}

ParameterHandler* NewParameterGraph::getParameterHandler(int32_t, int64_t index)
{
    if (isInOwnRange(index))
        return this;
    for (ParameterHandler* child : children)
    {
        if (child->isIndexInsideRange(index))
            return child;
    }
    return this;
}

size_t NewParameterGraph::getNumParameters() const
{
    size_t count = ParameterHandler::getNumParameters();
    for (const ParameterHandler* child : children)
        count += child->getNumParameters();
    return count;
}

Parameter* NewParameterGraph::getParameter(int64_t index) const
{
    return ParameterHandler::getParameter(index);
}

// The graph's own range first (an empty slot there is no one's), then the children in order.
const ParameterHandler* NewParameterGraph::findHolder(int64_t index) const
{
    if (isInOwnRange(index))
        return ParameterHandler::findHolder(index);
    for (const ParameterHandler* child : children)
        if (const ParameterHandler* holder = child->findHolder(index))
            return holder;
    return nullptr;
}

int64_t NewParameterGraph::getParameterIndex(int32_t part, const std::string& name) const
{
    const int64_t own = ParameterHandler::getParameterIndex(part, name);
    if (own != kParameterInvalidIndex)
        return own;
    for (ParameterHandler* child : children)
    {
        const int64_t found = child->getParameterIndex(part, name);
        if (found != kParameterInvalidIndex)
            return found;
    }
    return kParameterInvalidIndex;
}

void NewParameterGraph::connect(ParameterHandler* handler)
{
    if (!handler || handler == this)
        return;
    children.push_back(handler);
    handler->addListener(this);
}

void NewParameterGraph::disconnect(ParameterHandler* handler)
{
    auto found = std::find(children.begin(), children.end(), handler);
    if (found == children.end())
        return;
    handler->removeListener(this);
    children.erase(found);
}
