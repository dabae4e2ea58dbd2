#pragma once

#include "composite.h"

#include <cstdint>
#include <map>
#include <string>

class RefCountObject;

// A node of the preset library: a name, the browser's flags and index, the file's named
// information and one counted user object.
class CNode : public Composite<CNode>
{
public:
    using InfoMap = std::map<std::string, std::string>;

    CNode() = default;
    explicit CNode(std::string name) : name(std::move(name)) {}
    ~CNode() override;

    virtual void setUserData(RefCountObject* object);
    virtual RefCountObject* getUserData() const { return userData; }
    virtual std::string getName() { return name; }
    virtual void setName(const std::string& text) { name = text; }
    virtual std::string getFullName();
    virtual std::string getInfo(const std::string& key) const;
    virtual void setInfo(const std::string& key, const std::string& value) { infos[key] = value; }
    virtual InfoMap& getInfos() { return infos; }
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool flag) { dirty = flag; }
    virtual bool isAnyChildDirty() const;
    virtual void setAllChildrenDirty(bool flag);
    virtual CNode* getFirstDirtyChild();
    virtual void print(int32_t indent);
    virtual void setIndex(uint64_t value) { index = value; }
    virtual uint64_t getIndex() const { return index; }
    virtual bool canBeRenamed() const { return renamable; }
    virtual void setCanBeRenamed(bool flag) { renamable = flag; }
    virtual bool canBeRemoved() const { return removable; }
    virtual void setCanBeRemoved(bool flag) { removable = flag; }
    virtual bool isScanned() const { return scanned; }
    virtual void setIsScanned(bool flag) { scanned = flag; }
    virtual bool hasUnscannedDescendants() const;
    virtual bool canHaveChildren() const { return childrenAllowed; }
    virtual CNode* findChildWithName(const std::string& text);
    virtual CNode* findDescendantByName(const std::string& path);
    virtual CNode* guessFirstDescendantByName(const std::string& text);

protected:
    std::string name;
    bool dirty = false;
    bool renamable = true;
    bool removable = true;
    bool childrenAllowed = true;
    bool scanned = false;
    uint64_t index = 0;
    InfoMap infos;
    RefCountObject* userData = nullptr;
};
