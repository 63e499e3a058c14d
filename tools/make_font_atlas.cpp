// Writes the interface's distance-field atlas: make_font_atlas FONT LOCALISATION.tsv OUT. Run by
// the build. Fails when the face lacks a character of the game's texts, so that none vanishes.
#include <cstdio>
#include <set>
#include <vector>

#include "platform/ui/FontAtlas.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT LOCALISATION.tsv OUT\n", argv[0]);
        return 2;
    }
    const std::set<char32_t> texts = hh::TableCharacters(argv[2]);
    if (texts.empty()) {
        std::fprintf(stderr, "%s: no texts read from %s\n", argv[0], argv[2]);
        return 1;
    }
    std::set<char32_t> characters = hh::BaseCharacters();
    characters.insert(texts.begin(), texts.end());
    std::vector<char32_t> missing;
    const auto atlas = hh::BuildFontAtlas(argv[1], characters, &missing);
    if (!atlas) {
        std::fprintf(stderr, "%s: cannot read the font %s\n", argv[0], argv[1]);
        return 1;
    }
    // Gaps in the base ranges (unassigned code points) are no fault.
    bool fatal = false;
    for (char32_t c : missing)
        if (texts.count(c) > 0 || c == 0xFFFD) {
            std::fprintf(stderr, "%s: %s lacks U+%04X, which the game's texts use\n", argv[0], argv[1],
                         static_cast<unsigned>(c));
            fatal = true;
        }
    if (fatal) return 1;
    return hh::WriteFontAtlas(*atlas, argv[3]) ? 0 : 1;
}
