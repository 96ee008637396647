// Writes the manual page from the program's --help text and a template, at build time:
//   corvella_manpage TEMPLATE OUTPUT VERSION DATE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ManPage.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: corvella_manpage TEMPLATE OUTPUT VERSION DATE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "corvella_manpage: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text =
        ManPage::Fill(page.str(), ManPage::FromHelp(CommandLine::HelpText()), argv[3], argv[4]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "corvella_manpage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
