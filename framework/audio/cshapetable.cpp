#include "cshapetable.h"

#include <algorithm>

void CShapeTable::setShapeCount(uint64_t n)
{
    deleteShapes();
    shapes.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        shapes.push_back(std::make_unique<Buffer>());
}

Buffer* CShapeTable::getShape(uint64_t i)
{
    if (shapes.empty())
        return nullptr;
    return shapes[std::min<uint64_t>(i, shapes.size() - 1)].get();
}
