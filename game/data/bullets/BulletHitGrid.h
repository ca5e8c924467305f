// The objects a bullet step tests its bullets against, bucketed on a grid
// by where they stand, so that each bullet looks only at those near it
// instead of walking the whole role layer (which holds the bullets too).
//
// Built once per step from the role layer's list while the scene-object
// manager's walk is marked: the candidates are the entries of that list
// (not the objects), so an object taken out during the step reads as a
// blank entry and is passed over. Bullets are no candidates. The grid
// keeps its storage from step to step: a step allocates nothing once the
// numbers have been seen. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "engine/math/IntGeometry.h"

class CSceneObj;

class CBulletHitGrid {
public:
    void Build(const std::list<CSceneObj*>& layer);
    void Clear();
    // Indices of the candidates whose rectangle or position lies in cells
    // the box touches, ascending (the layer's order), each once.
    void Query(const VyLib::IntRect& box, std::vector<uint32_t>& out);

    size_t Size() const { return m_entries.size(); }
    // The object of a candidate; null once it was taken out of the scene.
    CSceneObj* Object(uint32_t index) const { return *m_entries[index]; }

private:
    struct Box {
        int64_t left, top, right, bottom;
    };

    std::vector<CSceneObj* const*> m_entries;
    std::vector<Box> m_boxes;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellItems;
    std::vector<uint32_t> m_stamps;
    uint32_t m_stamp = 0;
    int64_t m_originX = 0;
    int64_t m_originY = 0;
    int64_t m_cellSize = 1;
    int64_t m_columns = 0;
    int64_t m_rows = 0;
};
