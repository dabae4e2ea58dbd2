#include "cnode.h"

#include "refcountobject.h"

#include <cstdio>

CNode::~CNode()
{
    if (userData)
        userData->forget();
}

void CNode::setUserData(RefCountObject* object)
{
    if (object)
        object->remember();
    if (userData)
        userData->forget();
    userData = object;
}

std::string CNode::getFullName()
{
    CNode* up = static_cast<CNode*>(getParent());
    if (!up)
        return getName();
    return up->getFullName() + "/" + getName();
}

std::string CNode::getInfo(const std::string& key) const
{
    auto it = infos.find(key);
    return it == infos.end() ? std::string() : it->second;
}

bool CNode::isAnyChildDirty() const
{
    if (isDirty())
        return true;
    for (CNode* child : children)
    {
        if (child && child->isAnyChildDirty())
            return true;
    }
    return false;
}

void CNode::setAllChildrenDirty(bool flag)
{
    setDirty(flag);
    for (CNode* child : children)
    {
        if (child)
            child->setAllChildrenDirty(flag);
    }
}

CNode* CNode::getFirstDirtyChild()
{
    for (CNode* child : children)
    {
        if (!child)
            continue;
        if (CNode* found = child->getFirstDirtyChild())
            return found;
    }
    return isDirty() ? this : nullptr;
}

void CNode::print(int32_t indent)
{
    std::printf("%*s%s\n", indent > 0 ? indent : 0, "", getName().c_str());
    for (CNode* child : children)
    {
        if (child)
            child->print(indent + 1);
    }
}

bool CNode::hasUnscannedDescendants() const
{
    if (!canHaveChildren())
        return false;
    if (!isScanned())
        return true;
    for (CNode* child : children)
    {
        if (child && child->hasUnscannedDescendants())
            return true;
    }
    return false;
}

CNode* CNode::findChildWithName(const std::string& text)
{
    for (CNode* child : children)
    {
        if (child && child->getName() == text)
            return child;
    }
    return nullptr;
}

CNode* CNode::findDescendantByName(const std::string& path)
{
    const size_t separator = path.find_first_of("/\\");
    CNode* child = findChildWithName(path.substr(0, separator));
    if (!child)
        return nullptr;
    if (separator != std::string::npos && separator + 1 < path.size() && child->getChildCount() > 0)
        return child->findDescendantByName(path.substr(separator + 1));
    return child;
}

CNode* CNode::guessFirstDescendantByName(const std::string& text)
{
    if (getName() == text)
        return this;
    for (CNode* child : children)
    {
        if (!child)
            continue;
        if (CNode* found = child->guessFirstDescendantByName(text))
            return found;
    }
    return nullptr;
}
