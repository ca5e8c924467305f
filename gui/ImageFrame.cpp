/*
 * Looks up the numbered images of a frame or bar and draws them around a rectangle. The
 * constructor resolves the pieces and records their sizes once; Draw passes those sizes to
 * LayoutPieces and sends each resulting placement to the graphics manager, stretched or at its own
 * size. LayoutPieces reads no member, so it can be called without a frame.
 */
#include "gui/ImageFrame.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"

// No result may exceed kMaxPieces, the length of m_pieces and m_sizes.
int32_t CImageFrame::PieceCountOf(uint32_t kind)
{
    switch (kind) {
    case 0: case 1: case 6: return 9;
    case 2: case 3: case 4: case 5: return 3;
    default: return 0;
    }
}

CImageFrame::CImageFrame(const std::string& prefix, uint32_t kind) : m_kind(kind), m_pieceCount(PieceCountOf(kind))
{
    // Without a graphics manager every piece stays null with size 0, and Draw does not look it up
    // again.
    CGraphicsManager* graphics = GetGraphicsManager();
    for (int32_t i = 0; i < m_pieceCount; ++i) {
        const std::string name = prefix + std::to_string(i);
        m_pieces[i] = graphics ? graphics->FindImage(name) : nullptr;
        if (m_pieces[i])
            m_sizes[i] = VyLib::IntPos(m_pieces[i]->GetWidth(), m_pieces[i]->GetHeight());
        else
            LogLine("Image frame piece %s is missing", name.c_str());
    }
}

void CImageFrame::LayoutPieces(uint32_t kind, const VyLib::IntPos* sizes, const VyLib::IntRect& dest,
                               int32_t position, int32_t markerPiece, std::vector<FramePiece>& out)
{
    out.clear();
    const int32_t L = dest.left, T = dest.top, R = dest.right, B = dest.bottom;
    auto w = [&](int32_t i) { return sizes[i].x; };
    auto h = [&](int32_t i) { return sizes[i].y; };
    auto add = [&](int32_t piece, int32_t l, int32_t t, int32_t r, int32_t b, bool stretched = true) {
        FramePiece p;
        p.piece = piece;
        p.dest = VyLib::IntRect(l, t, r, b);
        p.stretched = stretched;
        out.push_back(p);
    };
    switch (kind) {
    case 1:
        // Corners 0, 2, 6 and 8 keep their size while the edges and the centre fill the rest. With
        // 10 x 10 pieces in a 100 x 60 rectangle, the top edge runs from x 10 to 90 and the centre
        // covers 10 to 90 by 10 to 50.
        add(0, L, T, L + w(0), T + h(0), false);
        add(1, L + w(0), T, R - w(2), T + h(0));
        add(2, R - w(2), T, R, T + h(2), false);
        add(3, L, T + h(0), L + w(0), B - h(6));
        add(4, L + w(0), T + h(0), R - w(8), B - h(8));
        add(5, R - w(2), T + h(2), R, B - h(8));
        add(6, L, B - h(6), L + w(6), B, false);
        add(7, L + w(0), B - h(6), R - w(8), B);
        add(8, R - w(8), B - h(8), R, B, false);
        break;
    case 3:
        // The bar is as wide as piece 0, whatever the rectangle's right edge; only piece 1 absorbs
        // the height.
        add(0, L, T, L + w(0), T + h(0));
        add(1, L, T + h(0), L + w(0), B - h(2));
        add(2, L, B - h(2), L + w(0), B);
        break;
    case 5:
        // The height comes from piece 0, not from the rectangle's bottom; piece 1 takes the width
        // left between the ends.
        add(0, L, T, L + w(0), T + h(0));
        add(1, L + w(0), T, R - w(2), T + h(0));
        add(2, R - w(2), T, R, T + h(0));
        break;
    case 6: {
        // The range check keeps w(markerPiece) inside sizes; any other index means no marker, with
        // width 0.
        const bool hasMarker = markerPiece >= 0 && markerPiece < kMaxPieces;
        const int32_t W = dest.Width();
        int32_t f = w(0);
        int32_t e = w(3);
        int32_t k = hasMarker ? w(markerPiece) : 0;
        if (W < f + e + k && f + e + k > 0) {
            // Too narrow: both ends and the marker shrink in proportion.
            const double s = static_cast<double>(W) / (f + e + k);
            // The right end takes the remainder, so truncation leaves no gap. For W = 50, ends of
            // 30 and a marker of 20, the scale is 0.625: k = 12, f = 18, e = 20.
            k = static_cast<int32_t>(k * s);
            f = static_cast<int32_t>(f * s);
            e = W - k - f;
            if (position > 0) position = static_cast<int32_t>(position * s);
        }
        // Holds the marker between the two ends. With W = 200, ends of 20 and a marker of 30,
        // position 190 becomes 150 and position 0 becomes 20.
        const int32_t t = std::max(f, std::min(position, W - k - e));
        add(0, L, T, L + f, B);
        // Pieces 1 and 2 fill the space before and after the marker, and are left out when that
        // space is empty.
        if (t > f) add(1, L + f, T, L + t, B);
        if (hasMarker) add(markerPiece, L + t, T, L + t + k, B);
        if (t + k < W - e) add(2, L + t + k, T, R - e, B);
        add(3, R - e, T, R, B);
        break;
    }
    default:
        break;   // kinds 0, 2, 4 and unknown kinds draw nothing
    }
}

void CImageFrame::Draw(const VyLib::IntRect& dest, uint32_t colour, int32_t position, int32_t markerPiece) const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    // Reused between draws: a frame is drawn every frame.
    static std::vector<FramePiece> pieces;
    // The static vector is shared by all frames and refilled here, so its contents last only until
    // the next Draw.
    LayoutPieces(m_kind, m_sizes, dest, position, markerPiece, pieces);
    for (const FramePiece& piece : pieces) {
        const ImageRecord* image = piece.piece < m_pieceCount ? m_pieces[piece.piece] : nullptr;
        if (!image) continue;
        if (piece.stretched)
            graphics->DrawImageStretched(image, piece.dest, colour);
        else
            graphics->DrawImage(image, piece.dest.left, piece.dest.top, colour);
    }
}
