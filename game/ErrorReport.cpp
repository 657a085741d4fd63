/*
 * Formats a failure as four lines and sends them to the console, the host log or both, as a form
 * decides. One variable holds the form in force; the handler given to the engine reads it at each
 * report, so installing another form redirects later failures.
 */
#include "game/ErrorReport.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "game/HostBridge.h"

namespace game {

namespace {
ErrorReportForm inForce = ErrorReportForm::ConsoleOnly;
}  // namespace

std::vector<std::string> errorReportLines(const std::string& message, const std::string& trace) {
    return {kErrorReportFrame, kErrorReportLabel + message + "\n", trace, kErrorReportFrame};
}

void installErrorReport(ErrorReportForm form) {
    inForce = form;
    engine::Director::get().setErrorReport(
        [](const std::string& message, const std::string& trace) { reportError(message, trace); });
}

ErrorReportForm errorReportInForce() {
    return inForce;
}

void reportError(const std::string& message, const std::string& trace) {
    reportErrorAs(inForce, message, trace);
}

void reportErrorAs(ErrorReportForm form, const std::string& message, const std::string& trace) {
    const auto lines = errorReportLines(message, trace);
    // Full passes both tests, so the console has the whole report before the host log gets it.
    if (form != ErrorReportForm::Embedded) {
        for (const auto& line : lines) engine::Console::write(line);
    }
    if (form != ErrorReportForm::ConsoleOnly) {
        for (const auto& line : lines) myLog(line);
    }
}

}  // namespace game
