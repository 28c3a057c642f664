// launcher: the update launcher the desktop program starts once it has
// downloaded an installer (see UpdateLauncher.h).
//   launcher --protocol=2 <program pid> <host pid or 0> <ready event>
//            <installer> <program path> <host path>
// Exit code 0 when the installer started, -1 to -11 otherwise.
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "launcher/LauncherConfig.h"
#include "launcher/LauncherLog.h"
#include "launcher/UpdateLauncher.h"
#include "platform/base/PrivateFolder.h"
#include "platform/window/MessagePrompt.h"

int main(int argc, char** argv) {
    // The arguments as the kernel passed them: paths are bytes, not text.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QCoreApplication application(argc, argv);

    const std::string privateFolder = platform::privateTemporaryFolder();
    launcher::setLauncherLogFolder(privateFolder);
    if (privateFolder.empty()) {
        launcher::launcherLog("No private temporary folder; the log file is not written");
    }
    std::unique_ptr<platform::MessagePrompt> prompt = platform::createMessagePrompt();
    launcher::LauncherSettings settings;
    settings.prompt = prompt.get();
    settings.configPath =
        launcher::configurationPath(QCoreApplication::applicationDirPath().toStdString());
    settings.privateFolder = privateFolder;
    return static_cast<int>(launcher::runUpdateLauncher(arguments, settings));
}
