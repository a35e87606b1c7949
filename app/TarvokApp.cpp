#include "app/TarvokApp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/TarvokDlg.h"

BEGIN_MESSAGE_MAP(CTarvokApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

namespace {

const char kUsage[] = "Try 'tarvok --help' for more information.\n";

const char kHelp[] =
    "Usage: tarvok [OPTION]... [FILE]\n"
    "Look inside a Standard MIDI File: its header, the events of a track one row\n"
    "per event, the rows saved as text.  FILE is opened in the window at start;\n"
    "a window opens one file, and further FILEs are told on standard error and\n"
    "left out.\n"
    "\n"
    "  -h, --help          print this help and exit\n"
    "      --version       print the version and exit\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are Qt's.  F1 in the\n"
    "window opens the help.  Exit status: 0, or 2 for a bad command line.\n";

// The options of Qt's start that take a value, and those that take none: a
// command line written for any Qt program reads the same here.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                       "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                                       "stylesheet", "name", "title", "visual", "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A full path, as the open dialog gives one: the path box shows it.
CString FullPath(const std::string& given) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(given, error);
    return CString(std::string_view(error ? given : path.lexically_normal().string()));
}

}  // namespace

CTarvokApp::CommandLine CTarvokApp::ReadCommandLine(int argc, const char* const* argv) {
    // Each argument's bytes as Latin-1 characters, one to one: the options
    // are ASCII, and a file's name comes back as the bytes it was given in,
    // whatever the locale.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i] ? argv[i] : "");
    if (arguments.isEmpty()) arguments << QStringLiteral("tarvok");
    QCommandLineParser parser;
    // Qt writes its own options with one dash ("-platform offscreen"); GNU's
    // "--help" and "-h" read as they are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : kQtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : kQtFlagOptions) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    parser.addPositionalArgument(QStringLiteral("file"), QString());

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.start = false;
        line.status = 2;
        line.err = "tarvok: " + parser.errorText().toLatin1().toStdString() + "\n" + kUsage;
        return line;
    }
    if (parser.isSet(help)) {
        line.start = false;
        line.out = kHelp;
        return line;
    }
    if (parser.isSet(version)) {
        line.start = false;
        line.out = "tarvok " TARVOK_VERSION "\n";
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) return line;
    const std::string first = files.front().toLatin1().toStdString();
    line.file = FullPath(first);
    for (qsizetype i = 1; i < files.size(); ++i)
        line.err += "tarvok: " + files[i].toLatin1().toStdString() + ": not opened: a window opens one file, " +
                    first + "\n";
    return line;
}

BOOL CTarvokApp::InitInstance() {
    Enable3dControls();
    CTarvokDlg dlg;
    dlg.m_strStartFile = m_strStartFile;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The program ends when the window closes.
    return FALSE;
}
