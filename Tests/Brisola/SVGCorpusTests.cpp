// Documents that use only features every renderer shares must come out like the system's
// reference renderer draws them, and every PNG must pass pngcheck.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "LinkedExtensions/SVGRenderer/SVGDocument.hpp"

namespace {

namespace fs = std::filesystem;

bool available(const std::string& tool)
{
    // command -v exits 0 only when the tool is found; output is discarded so only the exit status
    // counts.
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The surface is destroyed with cairo_surface_destroy. cairo returns a surface in an error state
// when decoding fails, so callers check its status.
Surface decode(const fs::path& png)
{
    return Surface(cairo_image_surface_create_from_png(png.c_str()), &cairo_surface_destroy);
}

struct Difference {
    double mean = 0; // over every channel of every pixel
    double farFraction = 0; // pixels with a channel off by more than 40
};

// Sums the absolute byte differences over the four channels of every pixel. A pixel counts as far
// when any one channel differs by more than 40; channel differences 0, 50, 0 and 10 add 60 to the
// total and count the pixel once. The loops use a's size to index both surfaces, so b must be at
// least that large.
Difference compare(cairo_surface_t* a, cairo_surface_t* b)
{
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    const unsigned char* rowsA = cairo_image_surface_get_data(a);
    const unsigned char* rowsB = cairo_image_surface_get_data(b);
    const int strideA = cairo_image_surface_get_stride(a), strideB = cairo_image_surface_get_stride(b);
    double total = 0;
    long far = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int largest = 0;
            for (int channel = 0; channel < 4; ++channel) {
                const int difference =
                    std::abs(rowsA[y * strideA + 4 * x + channel] - rowsB[y * strideB + 4 * x + channel]);
                total += difference;
                largest = std::max(largest, difference);
            }
            far += largest > 40;
        }
    const double pixels = double(width) * height;
    // The mean divides the total by pixels × 4 channels; farFraction is the share of pixels
    // counted as far.
    return {total / (pixels * 4), far / pixels};
}

// Creates a unique folder under the temporary directory and removes it, with its contents, when
// destroyed.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-svg-corpus-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

TEST(SVGCorpus, MatchesTheReferenceRendererAndEveryPNGIsValid)
{
    if (!available("rsvg-convert") || !available("pngcheck"))
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or pngcheck is not installed";
    TemporaryFolder folder;
    std::vector<fs::path> corpus;
    for (const auto& entry : fs::directory_iterator(fs::path(ORV_SOURCE_DIR) / "Tests/Brisola/SVGCorpus"))
        corpus.push_back(entry.path());
    // Sorted so files are compared in a stable order; the count of 20 catches a corpus file that
    // was added or lost.
    std::sort(corpus.begin(), corpus.end());
    ASSERT_EQ(corpus.size(), 20u);

    for (const auto& file : corpus) {
        const std::string name = file.stem().string();
        const fs::path ours = folder.path() / (name + "-ours.png");
        const fs::path reference = folder.path() / (name + "-reference.png");
        // Our renderer draws the same document at 200 by 200 for comparison.
        std::ofstream(ours, std::ios::binary) << SVGDocument::parse(readFile(file)).renderPNG(200, 200);
        // rsvg-convert draws the reference at the same size; a nonzero exit ends the test.
        ASSERT_EQ(
            std::system(("rsvg-convert -w 200 -h 200 -o '" + reference.string() + "' '" + file.string() + "'").c_str()),
            0)
            << name;
        // pngcheck -q exits 0 for a valid PNG.
        EXPECT_EQ(std::system(("pngcheck -q '" + ours.string() + "' > /dev/null").c_str()), 0) << name;

        const Surface mine = decode(ours), theirs = decode(reference);
        ASSERT_EQ(cairo_surface_status(mine.get()), CAIRO_STATUS_SUCCESS) << name;
        ASSERT_EQ(cairo_surface_status(theirs.get()), CAIRO_STATUS_SUCCESS) << name;
        ASSERT_EQ(cairo_image_surface_get_width(theirs.get()), 200) << name;
        ASSERT_EQ(cairo_image_surface_get_height(theirs.get()), 200) << name;
        const Difference difference = compare(mine.get(), theirs.get());
        // At most 1 of mean difference per channel, and at most 0.5% far pixels, which is 200 of
        // the 40,000.
        EXPECT_LE(difference.mean, 1.0) << name;
        EXPECT_LE(difference.farFraction, 0.005) << name;
    }
}
