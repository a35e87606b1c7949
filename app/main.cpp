#include <QGuiApplication>

#include <unistd.h>

#include <string_view>

#include "app/TarvokApp.h"
#include "res/Resource.h"

CTarvokApp theApp;

namespace {

void Write(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;  // nowhere left to tell it
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments as given, before Qt takes out those it knows.
    const CTarvokApp::CommandLine line = CTarvokApp::ReadCommandLine(argc, argv);
    Write(STDOUT_FILENO, line.out);
    Write(STDERR_FILENO, line.err);
    if (!line.start) return line.status;
    theApp.m_strStartFile = line.file;
    AfxSetResourceTable(&TarvokResources());
    // The desktop finds the program's menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvok.Tarvok"));
    // The choices that last are kept in this organization's folder, in a
    // file of the application's name (the program's title, which the window
    // layer gives Qt): $XDG_CONFIG_HOME/tarvok/Tarvok.conf (app/tools/Choices.h).
    QCoreApplication::setOrganizationName(QStringLiteral("tarvok"));
    return AfxWinMain(argc, argv);
}
