/*
 * Turns the command line into a text answer, a report on a replay, a replay run or an ordinary
 * game. Requests are tested in a fixed order, so help wins over version, and both win over the
 * build id. Only the last two outcomes run inside the try block. A command line that does not
 * parse exits with 2, a failed stream setup or a caught exception with 1.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ReplayRun.h"
#include "app/StopSignals.h"
#include "content/GameContent.h"
#include "platform/automation/StandardStreams.h"

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream must not be taken by one.
    if (!StandardStreams::OpenClosedOnes()) return 1;
    StopSignals::IgnoreWriteFaults();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLineResult parsed = CommandLine::Parse(args);
    if (!parsed.Ok()) {
        std::cerr << "corvella: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.showHelp) {
        std::cout << CommandLine::HelpText();
        return 0;
    }
    if (parsed.options.showVersion) {
        std::cout << CommandLine::VersionText() << "\n";
        return 0;
    }
    if (parsed.options.showBuildId) {
        std::cout << CommandLine::BuildIdText() << "\n";
        return 0;
    }
    if (parsed.options.info) return ReplayRun::Info(parsed.options.replayPath, std::cout, std::cerr);
    try {
        if (!parsed.options.replayPath.empty())
            return ReplayRun::Run(parsed.options, RegisterGameContent, std::cout, std::cerr);
        // Constructed inside the try, so a failure while the game is being set up ends in the same
        // message and exit code as one during Run.
        Application app(parsed.options, RegisterGameContent);
        return app.Run();
    } catch (const std::exception& e) {
        std::cerr << "corvella: stopped by an unexpected failure: " << e.what() << "\n";
        return 1;
    }
}
