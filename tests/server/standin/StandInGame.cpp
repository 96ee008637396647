// A stand-in for the game's verifier, for the server's tests: it speaks the game's command
// line (--build-id, --replay FILE --info, --headless --replay FILE --verify) over a small text
// replay that says what the verification finds, and can misbehave as a hostile replay might
// make a real verifier misbehave: run forever, eat memory, crash, or wait.
//
//   standin-replay
//   seed=N level=L game_s=S frames=F act=ok|diverge|refuse|spin|eat|crash|wait [build=B]
//
// Its build identity is `standin+` and its program's file name, so copies under other names
// are other builds.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string OwnBuild(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return std::string("standin+") + (slash ? slash + 1 : argv0);
}

bool Read(const std::string& path, std::map<std::string, std::string>& fields) {
    std::ifstream in(path);
    std::string first;
    if (!std::getline(in, first) || first != "standin-replay") {
        return false;
    }
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) {
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return fields.count("seed") && fields.count("level");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string own = OwnBuild(argv[0]);
    auto has = [&](const char* flag) {
        for (const std::string& a : args) {
            if (a == flag) {
                return true;
            }
        }
        return false;
    };
    if (has("--build-id")) {
        std::printf("build=%s\n", own.c_str());
        return 0;
    }
    std::string file;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--replay") {
            file = args[i + 1];
        }
    }
    std::map<std::string, std::string> f;
    if (file.empty() || !Read(file, f)) {
        std::fprintf(stderr, "corvella: %s is not a replay\n", file.c_str());
        return 2;
    }
    const std::string build = f.count("build") ? f["build"] : own;
    if (has("--info")) {
        std::printf("replay_format=1 build=%s seed=%s paddle=0\n", build.c_str(), f["seed"].c_str());
        return 0;
    }
    if (!has("--verify")) {
        return 2;
    }
    if (build != own) {
        std::printf("verified=no\n");
        std::fprintf(stderr, "corvella: the replay is of build %s, this is %s\n", build.c_str(), own.c_str());
        return 2;
    }
    const std::string act = f.count("act") ? f["act"] : "ok";
    const std::string facts = "level=" + f["level"] +
                              " score=" + std::to_string(std::atoi(f["level"].c_str()) * 10) +
                              " game_s=" + f["game_s"] + " frames=" + f["frames"];
    if (act == "spin") {
        volatile unsigned long n = 0;
        for (;;) {
            n = n + 1;
        }
    }
    if (act == "eat") {
        std::vector<char*> kept;
        for (;;) {
            char* block = static_cast<char*>(std::malloc(1 << 20));
            std::memset(block, 1, 1 << 20);
            kept.push_back(block);
        }
    }
    if (act == "crash") {
        std::raise(SIGSEGV);
    }
    if (act == "wait") {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (act == "refuse") {
        std::fprintf(stderr, "corvella: a time step of 3.000 s is more than a window can produce\n");
        return 2;
    }
    if (act == "diverge") {
        std::printf("verified=no %s checkpoints=2/5\nfirst differing frame=300\n", facts.c_str());
        return 3;
    }
    std::printf("verified=yes %s checkpoints=5/5\n", facts.c_str());
    return 0;
}
