// The libraries panel: its sections, search and folding.
#include "Workshop/LibrarySection.hpp"

#include "LibraryDictionaryWorkspace/DictionaryTestSupport.hpp"

#include <algorithm>

using namespace DictionaryTesting;

namespace {

BasicLibraryEntry entry(const std::string& library, const std::string& name, const std::string& signature,
                        const std::string& summary)
{
    return BasicLibraryEntry(library, name, signature, summary, "method", std::nullopt,
                             BasicLibraryExecutionStatus::documentationOnly);
}

// "Name: member, member" per section.
std::vector<std::string> outline(const std::vector<LibrarySection>& sections)
{
    std::vector<std::string> lines;
    for (const auto& section : sections) {
        std::string line = section.name.toStdString() + ":";
        for (const auto& member : section.entries) line += " " + member.name;
        lines.push_back(line);
    }
    return lines;
}

const std::vector<BasicLibraryEntry> catalog{
    entry("Zeta", "Plot", "Plot(points)", "Draws a LINE through points."),
    entry("alpha", "Sum", "Sum(list)", "Adds numbers."),
    entry("Zeta", "Clear", "Clear()", "Empties the chart."),
    entry("Beta", "Outline", "outline(shape)", "Traces a shape."),
    entry("Beta", "Fill", "Fill(shape)", "Paints a shape."),
    entry("Ga mma", "Line", "Draw()", ""),
};

} // namespace

TEST(LibrariesPanelSections, GroupsAndSearchesTheCatalog)
{
    const std::pair<QString, std::vector<std::string>> cases[] = {
        // Blank queries keep everything; sections sort without regard to case, entries keep order.
        {"", {"alpha: Sum", "Beta: Outline Fill", "Ga mma: Line", "Zeta: Plot Clear"}},
        {" \n\t", {"alpha: Sum", "Beta: Outline Fill", "Ga mma: Line", "Zeta: Plot Clear"}},
        // In any of the four texts, in any letter case; only matching entries are counted.
        {"line", {"Beta: Outline", "Ga mma: Line", "Zeta: Plot"}},
        {"  OUTLINE ", {"Beta: Outline"}},
        {"ALPHA", {"alpha: Sum"}},
        {"a m", {"Ga mma: Line"}},
        {"nothing like it", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(outline(groupedLibraryEntries(catalog, query)), expected) << query.toStdString();
}

TEST(LibrariesPanelSections, NamesDifferingInCaseFormTheirOwnSections)
{
    const std::vector<BasicLibraryEntry> entries{entry("Tools", "A", "A()", ""), entry("tools", "B", "B()", ""),
                                                 entry("Tools", "C", "C()", "")};
    auto sections = outline(groupedLibraryEntries(entries, ""));
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<std::string>{"Tools: A C", "tools: B"}));
}
