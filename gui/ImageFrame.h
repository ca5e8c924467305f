// A frame or bar made of three or nine sub-images of the default image set,
// named prefix + "0", prefix + "1", ..., stretched over any rectangle.
//
// Kinds: 0, 2 and 4 draw nothing (their owners use the pieces directly);
// 1 a nine-piece frame with corners at their own size; 3 a vertical bar;
// 5 a horizontal bar; 6 a horizontal strip with a movable marker piece.
// Kinds above 6 have no pieces and draw nothing. The placement of the
// pieces is a pure function of the kind, the piece sizes and the rectangle
// (LayoutPieces); the pieces are images of the graphics facade's "Default"
// set. A missing piece is logged once, has size 0 and draws nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

struct ImageRecord;

struct FramePiece {
    int32_t piece = 0;
    VyLib::IntRect dest;
    bool stretched = true;   // false: drawn at its own size with its own offset
};

class CImageFrame {
public:
    static constexpr int32_t kMaxPieces = 9;

    CImageFrame(const std::string& prefix, uint32_t kind);

    void SetRect(const VyLib::IntRect& rect) { m_rect = rect; }
    const VyLib::IntRect& GetRect() const { return m_rect; }
    void Draw(const VyLib::IntRect& dest, uint32_t colour, int32_t position, int32_t markerPiece) const;
    void DrawOwnRect(uint32_t colour, int32_t position) const { Draw(m_rect, colour, position, 4); }

    uint32_t GetKind() const { return m_kind; }
    int32_t GetPieceCount() const { return m_pieceCount; }
    const VyLib::IntPos& GetPieceSize(int32_t piece) const { return m_sizes[piece]; }

    static int32_t PieceCountOf(uint32_t kind);
    // The pieces to draw, in drawing order. sizes holds kMaxPieces entries.
    static void LayoutPieces(uint32_t kind, const VyLib::IntPos* sizes, const VyLib::IntRect& dest, int32_t position,
                             int32_t markerPiece, std::vector<FramePiece>& out);

private:
    uint32_t m_kind = 0;
    const ImageRecord* m_pieces[kMaxPieces] = {};
    int32_t m_pieceCount = 0;
    VyLib::IntRect m_rect;
    VyLib::IntPos m_sizes[kMaxPieces];
};
