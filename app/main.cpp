#include <QGuiApplication>

#include "app/TarvokApp.h"
#include "res/Resource.h"

CTarvokApp theApp;

int main(int argc, char** argv) {
    AfxSetResourceTable(&TarvokResources());
    // The arguments as given, before Qt takes out those it knows: a Qt
    // option counts as an option here too.
    theApp.m_strStartFile = CTarvokApp::FileFromCommandLine(argc, argv);
    // The desktop finds the program's menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvok.Tarvok"));
    return AfxWinMain(argc, argv);
}
