/*
 * Keeps the list of live contexts, which the constructor and destructor maintain, and searches it
 * from the newest end for one that reports itself active.
 */
#include "copenglcontext.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<COpenGLContext*> mKnownContexts;
}

COpenGLContext::COpenGLContext()
{
    mKnownContexts.push_back(this);
}

COpenGLContext::~COpenGLContext()
{
    mKnownContexts.erase(std::remove(mKnownContexts.begin(), mKnownContexts.end(), this), mKnownContexts.end());
}

COpenGLContext* COpenGLContext::getCurrentContext()
{
    for (auto it = mKnownContexts.rbegin(); it != mKnownContexts.rend(); ++it)
        if ((*it)->isActive())
            return *it;
    return nullptr;
}

size_t COpenGLContext::getLiveCount()
{
    return mKnownContexts.size();
}
