// The parameter panels of the walk-grid tools. Each panel owns its tool and
// shows its settings in list boxes; every change of a selection remakes the
// tool's settings, updates the panel's description and fires
// OnToolChanged (sender: the panel), after which the owner reads the tool
// through GetEditTool. The brush panel chooses shape (diamond, disc,
// square), size (1 to 8) and brush type (eraser or brush); the fill panel
// chooses the neighbours (8 or 4) and the fill type (erase or fill).
//
// The panels keep every mouse event they get (a right press hides them)
// and can be dragged by their caption. The lists open on the rows that
// describe the tool the panel starts with: a one-cell square brush that
// paints obstacles, a 4-neighbour fill that fills with obstacles.
// Texts are GBK. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/VyWindow.h"

class CImageFrame;
class CListBoxSubWindow;
class CWalkRegionEdit;
class CBrushEdit;
class CFloodEdit;

class CWGMEditCustomWindow : public CVyWindow {
public:
    CWGMEditCustomWindow();
    ~CWGMEditCustomWindow() override;

    virtual CWalkRegionEdit* GetEditTool() = 0;

    const std::string& GetDescription() const { return m_description; }
    const std::string& GetTypeName() const { return m_typeName; }

    EventHandlerList<VyEventArg> OnToolChanged;

    static constexpr int32_t kWidth = 270;
    static constexpr int32_t kHeight = 160;

protected:
    // A list box child at the panel-relative rectangle with the rows.
    CListBoxSubWindow* AddList(const VyLib::IntRect& rect, const char* const* texts, const int32_t* data,
                               int32_t count);
    void FireToolChanged();
    void DrawBoard() const;

    std::string m_description;
    std::string m_typeName;
    std::unique_ptr<CImageFrame> m_frame;

private:
    void OnKeepMouse(VyMouseEventArg* arg);
    void OnRightPress(VyMouseEventArg* arg);
};

class CBrushEditCustomWindow : public CWGMEditCustomWindow {
public:
    CBrushEditCustomWindow();
    ~CBrushEditCustomWindow() override;

    CWalkRegionEdit* GetEditTool() override;
    CBrushEdit* GetBrush() const { return m_tool.get(); }
    CListBoxSubWindow* GetShapeList() const { return m_shapeList; }
    CListBoxSubWindow* GetSizeList() const { return m_sizeList; }
    CListBoxSubWindow* GetTypeList() const { return m_typeList; }

    // The shape codes of the shape list's rows.
    enum ShapeCode : int32_t { kSquare = 0, kPie = 1, kDiamond = 2 };

private:
    void OnSelectionChange(VyEventArg* arg);
    void UpdateDescription();
    void OnPaint(VyEventArg* arg);

    CListBoxSubWindow* m_shapeList = nullptr;
    CListBoxSubWindow* m_sizeList = nullptr;
    CListBoxSubWindow* m_typeList = nullptr;
    std::unique_ptr<CBrushEdit> m_tool;
};

class CFloodEditCustomWindow : public CWGMEditCustomWindow {
public:
    CFloodEditCustomWindow();
    ~CFloodEditCustomWindow() override;

    CWalkRegionEdit* GetEditTool() override;
    CFloodEdit* GetFlood() const { return m_tool.get(); }
    CListBoxSubWindow* GetConnectivityList() const { return m_connectivityList; }
    CListBoxSubWindow* GetTypeList() const { return m_typeList; }

private:
    void OnSelectionChange(VyEventArg* arg);
    void UpdateDescription();
    void OnPaint(VyEventArg* arg);

    CListBoxSubWindow* m_connectivityList = nullptr;
    CListBoxSubWindow* m_typeList = nullptr;
    std::unique_ptr<CFloodEdit> m_tool;
};
