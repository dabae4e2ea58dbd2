/*
 * Links nodes into a tree through a parent pointer and a list of raw child pointers, and answers
 * questions about order and position in it. The walks downward go depth first and in list order.
 * The searches by number hand one counter down by reference, so the count runs on across branches;
 * the public calls start it at 0. For the examples below, take a root with children A and B, where
 * A has children a1 and a2.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A parent and an ordered list of children for any node class T derived from
// Composite<T>. Children are owned in the sense that deleteAllDescendants deletes them;
// destroying a node leaves its children alone. Places left empty by replaceChildAt hold
// null, and every walk here steps over them.
template <class T> class Composite
{
public:
    Composite() = default;
    Composite(const Composite&) = delete;
    Composite& operator=(const Composite&) = delete;
    virtual ~Composite() = default;

    virtual Composite<T>* getParent() const { return parent; }

    // A null child, or one that already has this parent, is ignored. The child is not taken out of
    // another parent's list here, so the caller removes it there first.
    virtual void addChild(T* child)
    {
        Composite<T>* node = child;
        if (!node || node->parent == this)
            return;
        node->parent = this;
        children.push_back(child);
    }

    // Deletes the node now at that index, or lengthens the list to reach it: with 2 children,
    // index 4 makes the size 5 and leaves places 2 and 3 null.
    virtual void replaceChildAt(T* child, int64_t index)
    {
        if (index < 0)
            return;
        const size_t place = static_cast<size_t>(index);
        if (place < children.size())
            delete children[place];
        else
            children.resize(place + 1, nullptr);
        children[place] = child;
        if (child)
            static_cast<Composite<T>*>(child)->parent = this;
    }

    // The child is not deleted; it passes to the caller.
    virtual void removeChild(T* child)
    {
        for (auto it = children.begin(); it != children.end(); ++it)
        {
            if (*it == child)
            {
                children.erase(it);
                return;
            }
        }
    }

    // Null places are counted, so a valid index can still give a null child.
    virtual int64_t getChildCount() const { return static_cast<int64_t>(children.size()); }

    // In the example A gives 1 + 2 and B gives 1 + 0, so the root has 4.
    virtual int64_t getAllDescendantsCount() const
    {
        int64_t count = 0;
        for (T* child : children)
        {
            if (child)
                count += 1 + child->getAllDescendantsCount();
        }
        return count;
    }

    // Null for an index outside the list.
    virtual T* getChild(int64_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= children.size())
            return nullptr;
        return children[static_cast<size_t>(index)];
    }

    virtual int64_t getLevel() const
    {
        int64_t level = 0;
        for (const Composite<T>* node = parent; node; node = node->parent)
            ++level;
        return level;
    }

    // Only nodes below this one count: the example has 3 leaves, a1, a2 and B, and a childless
    // node answers 0.
    virtual int64_t getLeafCount() const
    {
        int64_t count = 0;
        for (T* child : children)
        {
            if (child)
                count += child->getChildCount() == 0 ? 1 : child->getLeafCount();
        }
        return count;
    }

    virtual T* getLeafInTree(int64_t n) const
    {
        int64_t counter = 0;
        return getLeafInTreeRecursively(n, counter);
    }

    // Numbers nodes from 0 as the walk meets them: A is 0, a1 is 1, a2 is 2 and B is 3.
    virtual T* getDescendantByAbsoluteIndex(int64_t n, const std::string& name) const
    {
        int64_t counter = 0;
        return getDescendantByAbsoluteIndexRecursively(n, counter, name);
    }

    // The answer 0 stands for the first child and also for a node that is not found below this
    // one.
    virtual int64_t getAbsoluteIndexOfDescendant(const T* node) const
    {
        int64_t counter = 0;
        return getAbsoluteIndexOfDescendantRecursively(node, counter) ? counter : 0;
    }

    virtual void deleteAllDescendants()
    {
        for (T* child : children)
        {
            if (child)
            {
                // The lower levels go first, as the only pointers to them are lost with the child.
                child->deleteAllDescendants();
                delete child;
            }
        }
        children.clear();
    }

    virtual T* getLeafInTreeRecursively(int64_t n, int64_t& counter) const
    {
        for (T* child : children)
        {
            if (!child)
                continue;
            if (child->getChildCount() == 0)
            {
                // The counter moves on at each leaf, matching or not: n = 2 passes a1 and a2 and
                // returns B.
                if (counter++ == n)
                    return child;
            }
            else if (T* leaf = child->getLeafInTreeRecursively(n, counter))
                return leaf;
        }
        return nullptr;
    }

    virtual T* getDescendantByAbsoluteIndexRecursively(int64_t n, int64_t& counter,
                                                       const std::string& name) const
    {
        for (T* child : children)
        {
            if (!child)
                continue;
            if (counter++ == n)
                return child;
            if (T* found = child->getDescendantByAbsoluteIndexRecursively(n, counter, name))
                return found;
        }
        return nullptr;
    }

    // On success `counter` is the node's position.
    virtual bool getAbsoluteIndexOfDescendantRecursively(const T* node, int64_t& counter) const
    {
        for (T* child : children)
        {
            if (!child)
                continue;
            if (child == node)
                return true;
            ++counter;
            if (child->getAbsoluteIndexOfDescendantRecursively(node, counter))
                return true;
        }
        return false;
    }

    // Hands every child over to `other`, keeping their order; the library swaps whole
    // subtrees this way without copying or freeing a node.
    void moveChildrenTo(Composite<T>& other)
    {
        for (T* child : children)
        {
            // Null places are not carried over.
            if (child)
            {
                static_cast<Composite<T>*>(child)->parent = &other;
                other.children.push_back(child);
            }
        }
        children.clear();
    }

protected:
    Composite<T>* parent = nullptr;
    std::vector<T*> children;
};
