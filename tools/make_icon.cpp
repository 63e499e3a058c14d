// Writes the game's desktop icon as a PNG: make_icon FILE [SIZE]. Run by the build.
#include <cstdio>
#include <cstdlib>

#include "platform/render/Renderer.h"
#include "scenes/AppIcon.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SIZE]\n", argv[0]);
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 128;
    return hh::WritePng(hh::DrawAppIcon(size), argv[1]) ? 0 : 1;
}
