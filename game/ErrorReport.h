// The error report: how a failure that escaped the game's code is written out. One report is
// four lines: a frame of 40 hyphens, the label with the message and an extra line break, the
// call trace from the code that failed, and the frame again.
//
// Three forms differ only in where the lines go: the console alone (early in the standalone
// start), the console and then the host log (the standalone game from the loading of the game
// module on), and the host log alone (the embedded game, which has no console of its own).
#pragma once

#include <string>
#include <vector>

namespace game {

enum class ErrorReportForm {
    ConsoleOnly,  // the console
    Full,         // the console, then the same lines through myLog
    Embedded,     // myLog only
};

// The frame line above and below every report.
inline constexpr const char* kErrorReportFrame = "----------------------------------------";
// The fixed label in front of the failure's message.
inline constexpr const char* kErrorReportLabel = "game error: ";

// The four lines of the report of one failure.
std::vector<std::string> errorReportLines(const std::string& message, const std::string& trace);

// Makes `form` the report in force and hands it to the engine, which calls it for every
// failure that escapes a callback.
void installErrorReport(ErrorReportForm form);
// The form in force (console-only until a start installs another).
ErrorReportForm errorReportInForce();

// Writes one failure out through the form in force.
void reportError(const std::string& message, const std::string& trace);
// Writes one failure out through the given form, whatever is in force.
void reportErrorAs(ErrorReportForm form, const std::string& message, const std::string& trace);

}  // namespace game
