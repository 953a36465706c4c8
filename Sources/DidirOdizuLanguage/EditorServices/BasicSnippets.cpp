/*
 * Holds the fixed snippet catalogue and the hash for BasicCodeSnippet. snippets builds the list
 * from makeSnippets on its first call and returns the same vector on every later call. The hash
 * mixes all four string fields in a fixed order, so snippets that are equal under operator== get
 * equal hashes.
 */
#include "EditorServices/BasicEditorAssistance.hpp"

#include "EditorServices/BasicSnippets.hpp"

namespace {

// Each brace gives title, category, summary and source, in the order of BasicCodeSnippet's fields.
// The order of this list is the order the menu receives.
std::vector<BasicCodeSnippet> makeSnippets()
{
    return {
        {"Hello World", "Getting Started", "A first TextWindow program.", "TextWindow.WriteLine(\"Hello, world!\")\n"},
        {"For Loop", "Language", "Repeat a block a fixed number of times.",
         "For i = 1 To 10\n"
         "  TextWindow.WriteLine(i)\n"
         "EndFor\n"},
        {"While Loop", "Language", "Repeat while a condition remains true.",
         "While count < 10\n"
         "  count = count + 1\n"
         "EndWhile\n"},
        {"If / Else", "Language", "Choose between two paths.",
         "If condition Then\n"
         "  TextWindow.WriteLine(\"True\")\n"
         "Else\n"
         "  TextWindow.WriteLine(\"False\")\n"
         "EndIf\n"},
        {"Subroutine", "Language", "Declare a reusable procedure.",
         "Sub Greet(name)\n"
         "  TextWindow.WriteLine(\"Hello, \" + name)\n"
         "EndSub\n"
         "\n"
         "Greet(\"friend\")\n"},
        {"Graphics Window", "Graphics", "Configure the graphics canvas and draw a shape.",
         "GraphicsWindow.Title = \"My Program\"\n"
         "GraphicsWindow.Width = 800\n"
         "GraphicsWindow.Height = 600\n"
         "GraphicsWindow.BackgroundColor = \"AliceBlue\"\n"
         "\n"
         "shape = Shapes.AddEllipse(80, 80)\n"
         "Shapes.Move(shape, 120, 100)\n"},
        {"Mouse Event Handlers", "Graphics", "Respond to clicks and pointer movement.",
         "GraphicsWindow.MouseDown = OnMouseDown\n"
         "GraphicsWindow.MouseMove = OnMouseMove\n"
         "\n"
         "Sub OnMouseDown\n"
         "  TextWindow.WriteLine(\"Clicked at \" + GraphicsWindow.MouseX + \", \" + GraphicsWindow.MouseY)\n"
         "EndSub\n"
         "\n"
         "Sub OnMouseMove\n"
         "  ' Pointer coordinates are available through GraphicsWindow.MouseX and MouseY.\n"
         "EndSub\n"},
        {"Keyboard Event Handlers", "Graphics", "Respond to key presses.",
         "GraphicsWindow.KeyDown = OnKeyDown\n"
         "\n"
         "Sub OnKeyDown\n"
         "  TextWindow.WriteLine(GraphicsWindow.LastKey)\n"
         "EndSub\n"},
        {"Image Sprite", "Graphics", "Load an image file as a movable sprite.",
         "sprite = Shapes.AddImage(\"/path/to/image.png\")\n"
         "Shapes.Move(sprite, 100, 100)\n"},
        {"Animation", "Graphics", "Move and rotate a shape smoothly.",
         "shape = Shapes.AddRectangle(60, 60)\n"
         "Shapes.Animate(shape, 300, 180, 1500)\n"
         "Shapes.Rotate(shape, 360)\n"},
    };
}

// Folds one string's hash into seed together with shifted copies of the seed itself. The result
// therefore depends on the order of the calls as well as on the values, so swapping title and
// category changes the hash.
void combine(std::size_t& seed, const std::string& value)
{
    seed ^= std::hash<std::string>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

const std::vector<BasicCodeSnippet>& BasicEditorAssistance::snippets()
{
    // The function-local static is built once, with thread-safe initialisation, and lives until
    // exit, so the returned reference stays valid.
    static const std::vector<BasicCodeSnippet> catalogue = makeSnippets();
    return catalogue;
}

std::size_t std::hash<BasicCodeSnippet>::operator()(const BasicCodeSnippet& snippet) const noexcept
{
    // The fields are combined in the same order every time, so equal snippets always give equal
    // hashes.
    std::size_t seed = 0;
    combine(seed, snippet.title);
    combine(seed, snippet.category);
    combine(seed, snippet.summary);
    combine(seed, snippet.source);
    return seed;
}
