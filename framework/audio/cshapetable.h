#pragma once

#include "buffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A named table of sample buffers, one per shape.
class CShapeTable
{
public:
    CShapeTable() = default;
    CShapeTable(const CShapeTable&) = delete;
    CShapeTable& operator=(const CShapeTable&) = delete;
    virtual ~CShapeTable() = default;

    // Replaces every shape by n empty buffers.
    virtual void setShapeCount(uint64_t n);
    virtual uint64_t getShapeCount() const { return shapes.size(); }
    // The shape at i, or the last one beyond the end; none in an empty table.
    virtual Buffer* getShape(uint64_t i);
    virtual void deleteShapes() { shapes.clear(); }

    std::string name;

private:
    std::vector<std::unique_ptr<Buffer>> shapes;
};
