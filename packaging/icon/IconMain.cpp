// Writes the game's icon as PNG files at the sizes desktop icon themes use, at build time:
//   corvella_icon DIR NAME SIZE...   →   DIR/SIZExSIZE/apps/NAME.png
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/GameIcon.h"
#include "platform/render/ShapeIcon.h"
#include "platform/video/Png.h"

// Each size is checked, drawn, encoded and written before the next is looked at, so a bad size or
// a failed write ends the run with the earlier sizes' files already in place.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: corvella_icon DIR NAME SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string name = argv[2];
    for (int k = 3; k < argc; ++k) {
        const std::string arg = argv[k];
        std::size_t used = 0;
        int size = 0;
        try {
            size = std::stoi(arg, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole argument must be the number: "48px" parses as 48 but uses 2 of its 4
        // characters. An empty argument has both counts at 0 and is refused because size is still
        // 0.
        if (used != arg.size() || size < 8 || size > 1024) {
            std::fprintf(stderr, "corvella_icon: '%s' is not a size from 8 to 1024 pixels\n", arg.c_str());
            return 2;
        }
        const std::string pixels = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = dir / pixels / "apps";
        std::error_code ec;
        // A failure here shows below, where the file cannot be opened in a missing folder.
        std::filesystem::create_directories(folder, ec);
        std::string png;
        const auto rgba = ShapeIcon::ToRgba(GameIcon::Draw(size));
        if (!Png::EncodeRgba(rgba.data(), size, size, png)) {
            std::fprintf(stderr, "corvella_icon: could not encode the %s icon\n", pixels.c_str());
            return 1;
        }
        const std::filesystem::path file = folder / (name + ".png");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Closing flushes what is still buffered, so the check also sees a write that fails this
        // late.
        out.close();
        if (!out) {
            std::fprintf(stderr, "corvella_icon: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
