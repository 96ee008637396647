#pragma once

#include <optional>
#include <string>
#include <vector>

/// The command line of corvella-server.
struct ServerOptions {
    std::string dataDir;
    std::string host = "127.0.0.1";
    int port = 8650;
    std::string database;  ///< empty: SQLite in the data folder
    std::vector<std::string> games;
    bool verifierOnly = false;
    int verifiers = -1;  ///< -1: one per core
    int httpThreads = 64;
    double verifyCpuSeconds = 30;
    int verifyMemoryMb = 1024;
    int ratePerKey = 120;
    int ratePerAddress = 1200;
    bool help = false;
};

/// Reads the arguments; nothing and `why` (one line) when they are wrong.
std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& why);
std::string ServerHelp();
