#include "game/EmbeddedStart.h"

#include "engine/core/Assets.h"
#include "engine/core/CallTrace.h"
#include "engine/core/Director.h"
#include "game/ErrorReport.h"
#include "game/HostBridge.h"
#include "game/Startup.h"

#include <exception>
#include <stdexcept>

namespace game {

namespace {

// The steps that depend on the host. A path the host failed to give stops them where a
// folder name is first built from it.
void hostSteps() {
    myLog("startpath");
    myLog(searchListText(codeSearchList()));
    myLog(searchListText(nativeCodeSearchList()));
    HostAnswer path = getPath();
    getServer();
    if (path) myLog(*path);
    if (!path)
        throw std::runtime_error(
            "the host gave no install path, so no folder can be built from it");
    codeSearchList().push_back(*path);
    codeSearchList().push_back(*path + "/src");
    engine::Assets::addSearchPath(*path + "/res/");
    engine::Assets::addSearchPath(*path + "/");
    myLog("respath" + *path + "/res/");
    myLog(searchListText(codeSearchList()));
    myLog(searchListText(nativeCodeSearchList()));
    myLog("nowPath");
    loadGameModule();
    startup();
}

}  // namespace

bool embeddedStart() {
    codeSearchList().push_back("src/");
    codeSearchList().push_back("res/");
    // The game's code modules are linked into the library: there is no package to load.
    missingFilePopup = false;
    setUpScreen();

    bool started = true;
    try {
        hostSteps();
    } catch (const std::exception& e) {
        started = false;
        reportErrorAs(ErrorReportForm::Embedded, e.what(), engine::CallTrace::ofLastThrow());
    } catch (...) {
        started = false;
        reportErrorAs(ErrorReportForm::Embedded, "unknown failure",
                      engine::CallTrace::ofLastThrow());
    }
    installErrorReport(ErrorReportForm::Embedded);
    return started;
}

}  // namespace game
