#pragma once

/// The three standard descriptors as a program may be started without them (`>&-`, `<&-`, a
/// daemon that closed them). The next file opened would take the lowest free number, so the
/// lock file could become standard output and take the trace, or standard input and be read
/// as the script.
namespace StandardStreams {
/// Opens `/dev/null` on each of descriptors 0, 1 and 2 that is closed. Call first in main,
/// before anything opens a file. False when one could not be opened (the program must not
/// go on: its next file would take that number).
bool OpenClosedOnes();
}  // namespace StandardStreams
