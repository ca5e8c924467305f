// The brush shapes of the walk-grid editor, in cells: a square of n cells a
// side, a disc and a diamond of radius r. SetCentre places the shape over a
// cell; Contains and GetBounds (edges included) answer where it lies now.
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"

class CEditShape {
public:
    virtual ~CEditShape() = default;
    virtual bool Contains(const VyLib::IntPos& cell) const = 0;
    virtual void SetCentre(const VyLib::IntPos& cell) = 0;
    virtual VyLib::IntRect GetBounds() const = 0;
};

// n x n cells, at first (0, 0) to (n - 1, n - 1); an even side has its
// centre at the upper-left of its middle four cells.
class CSquareShape : public CEditShape {
public:
    explicit CSquareShape(int32_t n) : m_rect(0, 0, n - 1, n - 1) {}
    bool Contains(const VyLib::IntPos& cell) const override { return m_rect.Contains(cell); }
    void SetCentre(const VyLib::IntPos& cell) override;
    VyLib::IntRect GetBounds() const override { return m_rect; }

private:
    VyLib::IntRect m_rect;
};

// The cells within r of the centre (dx² + dy² <= r²).
class CPieShape : public CEditShape {
public:
    explicit CPieShape(int32_t r) : m_radius(r) {}
    bool Contains(const VyLib::IntPos& cell) const override;
    void SetCentre(const VyLib::IntPos& cell) override { m_centre = cell; }
    VyLib::IntRect GetBounds() const override;

private:
    VyLib::IntPos m_centre;
    int32_t m_radius = 0;
};

// The cells within r steps of the centre (|dx| + |dy| <= r).
class CDiamondShape : public CEditShape {
public:
    explicit CDiamondShape(int32_t r) : m_radius(r) {}
    bool Contains(const VyLib::IntPos& cell) const override;
    void SetCentre(const VyLib::IntPos& cell) override { m_centre = cell; }
    VyLib::IntRect GetBounds() const override;

private:
    VyLib::IntPos m_centre;
    int32_t m_radius = 0;
};
