#pragma once

/// corvella-server's main(): reads the command line, opens the database, and serves and
/// verifies until SIGINT or SIGTERM. Returns the exit status.
int RunServer(int argc, char** argv);
