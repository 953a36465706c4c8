#pragma once
// The docked pane of program windows at the left of the editor: a header, the TextWindow view
// (250 pixels high when the GraphicsWindow is used too) and the GraphicsWindow view. The docked
// views neither cancel input nor stop the program when the pane hides.
#include <QWidget>

class GraphicsWindowSession;
class GraphicsWindowView;
class OrvantaMainWindowState;
class TextWindowSession;
class TextWindowView;

class ProgramWindowsDock : public QWidget {
    Q_OBJECT
public:
    static constexpr int textWindowHeightWithGraphics = 250;

    ProgramWindowsDock(OrvantaMainWindowState& state, TextWindowSession& textWindow,
                       GraphicsWindowSession& graphicsWindow, QWidget* parent = nullptr);

    TextWindowView* textWindowView() const { return textView_; }
    GraphicsWindowView* graphicsWindowView() const { return graphicsView_; }

private:
    void refresh();

    OrvantaMainWindowState& state_;
    TextWindowView* textView_;
    QWidget* separator_;
    GraphicsWindowView* graphicsView_;
};
