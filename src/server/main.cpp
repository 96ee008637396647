/*
 * Hands the command line to RunServer and exits with its result.
 */
#include "server/ServerMain.h"

int main(int argc, char** argv) {
    return RunServer(argc, argv);
}
