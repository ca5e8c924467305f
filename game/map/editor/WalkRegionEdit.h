// The tools of the walk-grid editor. A tool turns a press, a drag or a
// release over a cell into an edit (WalkEditOp) that the caller applies,
// keeps for undo and deletes; null means there is nothing to do.
//
// CBrushEdit writes its value into every cell of its shape centred on the
// pointer, on a press and on every drag step with the button held; it does
// not look at the grid. CFloodEdit fills the cells connected to the pressed
// one (4 or 8 neighbours) that hold the same byte, breadth-first from the
// pressed cell. Values: 1 walkable, 0 blocked; the brush and the fill
// write 0, the eraser and the erase write 1.
#pragma once
#include <cstdint>
#include <memory>

#include "game/map/editor/EditShape.h"
#include "game/map/editor/WalkEditOp.h"

class CWalkGrid;

class CWalkRegionEdit {
public:
    virtual ~CWalkRegionEdit() = 0;
    virtual std::unique_ptr<WalkEditOp> OnPress(int32_t x, int32_t y, CWalkGrid* grid);
    virtual std::unique_ptr<WalkEditOp> OnRelease(int32_t x, int32_t y, CWalkGrid* grid);
    virtual std::unique_ptr<WalkEditOp> OnDrag(int32_t x, int32_t y, bool pressed, CWalkGrid* grid);
    // Whether the tool may act on the cell; every tool here answers true.
    virtual bool IsEnabled(int32_t x, int32_t y, const CWalkGrid* grid) const;

    static std::unique_ptr<WalkEditOp> NewEditOp() { return std::make_unique<WalkEditOp>(); }
    static void AddChange(WalkEditOp& edit, int32_t x, int32_t y, int32_t value) { edit.AddChange(x, y, value); }
};

class CBrushEdit : public CWalkRegionEdit {
public:
    // The value starts at 1 and takes the argument when it is 0 or 1.
    CBrushEdit(std::unique_ptr<CEditShape> shape, int32_t value);

    std::unique_ptr<WalkEditOp> OnPress(int32_t x, int32_t y, CWalkGrid* grid) override;
    std::unique_ptr<WalkEditOp> OnDrag(int32_t x, int32_t y, bool pressed, CWalkGrid* grid) override;

    void SetShape(std::unique_ptr<CEditShape> shape) { m_shape = std::move(shape); }
    // Kept only when 0 or 1.
    void SetValue(int32_t value);
    const CEditShape* GetShape() const { return m_shape.get(); }
    int32_t GetValue() const { return m_value; }

private:
    std::unique_ptr<CEditShape> m_shape;
    int32_t m_value = 1;
};

class CFloodEdit : public CWalkRegionEdit {
public:
    // The value starts at 1 and takes the argument when it is 0 or 1;
    // 4 neighbours.
    explicit CFloodEdit(int32_t value);

    std::unique_ptr<WalkEditOp> OnPress(int32_t x, int32_t y, CWalkGrid* grid) override;

    void SetValue(int32_t value);
    // Kept only when 4 <= n <= 8: the first n of down, right, up, left and
    // the four diagonals.
    void SetConnectivity(int32_t n);
    int32_t GetValue() const { return m_value; }
    int32_t GetConnectivity() const { return m_connectivity; }
    // The grid of the last fill (not owned).
    const CWalkGrid* GetGrid() const { return m_grid; }

private:
    int32_t m_value = 1;
    int32_t m_connectivity = 4;
    CWalkGrid* m_grid = nullptr;
};
