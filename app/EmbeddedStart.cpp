#include "app/EmbeddedStart.h"

#include "app/Startup.h"
#include "app/ToolkitEmbedding.h"
#include "engine/core/Assets.h"
#include "engine/core/CallTrace.h"
#include "engine/core/Director.h"
#include "game/ErrorReport.h"
#include "game/GameModule.h"
#include "game/HostBridge.h"
#include "orvendel/rank/RankSettings.h"

#include <exception>
#include <stdexcept>

namespace app {

namespace {

// The steps that depend on the host. A path the host failed to give stops them where a
// folder name is first built from it.
void hostSteps() {
    game::myLog("startpath");
    game::myLog(game::searchListText(game::codeSearchList()));
    game::myLog(game::searchListText(game::nativeCodeSearchList()));
    game::HostAnswer path = game::getPath();
    game::getServer();
    if (path) game::myLog(*path);
    if (!path)
        throw std::runtime_error(
            "the host gave no install path, so no folder can be built from it");
    game::codeSearchList().push_back(*path);
    game::codeSearchList().push_back(*path + "/src");
    engine::Assets::addSearchPath(*path + "/res/");
    engine::Assets::addSearchPath(*path + "/");
    game::myLog("respath" + *path + "/res/");
    game::myLog(game::searchListText(game::codeSearchList()));
    game::myLog(game::searchListText(game::nativeCodeSearchList()));
    game::myLog("nowPath");
    game::loadGameModule();
    installToolkitEmbedding();
    startup();
}

}  // namespace

bool embeddedStart() {
    // No command line here: the environment may still point the rank client elsewhere.
    orvendel::rankSettings().applyEnvironment();
    game::codeSearchList().push_back("src/");
    game::codeSearchList().push_back("res/");
    // The game's code modules are linked into the library: there is no package to load.
    game::missingFilePopup = false;
    game::setUpScreen();

    bool started = true;
    try {
        hostSteps();
    } catch (const std::exception& e) {
        started = false;
        game::reportErrorAs(game::ErrorReportForm::Embedded, e.what(),
                            engine::CallTrace::ofCaught(&e));
    } catch (...) {
        started = false;
        game::reportErrorAs(game::ErrorReportForm::Embedded, "unknown failure",
                            engine::CallTrace::ofCaught(nullptr));
    }
    game::installErrorReport(game::ErrorReportForm::Embedded);
    return started;
}

}  // namespace app
