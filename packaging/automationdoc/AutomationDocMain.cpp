// Writes the parts of docs/automation.md that come from the game's tables:
//   corvella_automation_doc DOC           rewrites DOC in place when a part is out of date
//   corvella_automation_doc --check DOC   exits 1, naming the fix, when a part is out of date
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AutomationDoc.h"

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: corvella_automation_doc [--check] DOC\n");
        return 2;
    }
    const std::string path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    std::stringstream doc;
    doc << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "corvella_automation_doc: cannot read %s\n", path.c_str());
        return 1;
    }
    const AutomationDoc::Rewritten rewritten = AutomationDoc::Rewrite(doc.str());
    if (!rewritten.error.empty()) {
        std::fprintf(stderr, "corvella_automation_doc: %s: %s\n", path.c_str(), rewritten.error.c_str());
        return 1;
    }
    if (rewritten.text == doc.str()) return 0;
    if (check) {
        std::fprintf(stderr,
                     "corvella_automation_doc: %s is out of date; cmake --build build/ci --target "
                     "automation-doc writes it\n",
                     path.c_str());
        return 1;
    }
    // Written beside it and renamed over it, so a failed write leaves the document whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << rewritten.text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "corvella_automation_doc: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "corvella_automation_doc: cannot replace %s: %s\n", path.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::printf("corvella_automation_doc: wrote %s\n", path.c_str());
    return 0;
}
