// SPDX-License-Identifier: MIT
#include "Program.h"

#include "Utf8Characters.h"
#include "VeltorSettings.h"

#include <QEvent>
#include <QFont>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

bool Set(const char* Variable) {
    const char* value = std::getenv(Variable);
    return value != nullptr && *value != '\0';
}

// A named platform is the user's choice; otherwise Qt needs an X11 or a Wayland display.
bool DisplayNamed() {
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

void SayHowToGetADisplay() {
    std::cerr << "The window needs a desktop session; without one, start it on a virtual display, "
                 "for example: xvfb-run -a tveltor-demo [ARGS...]\n";
}

QtMessageHandler toolkitHandler = nullptr;

// Qt aborts when it cannot reach the display it was given; end with its message and a hint.
void EndWhenNoDisplay(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    toolkitHandler(Type == QtFatalMsg ? QtCriticalMsg : Type, Context, Message);
    if (Type == QtFatalMsg) {
        SayHowToGetADisplay();
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// The window's fixed sizes were laid out for "MS Sans Serif"; these are as wide or narrower.
void RegisterFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
}

// The window is placed at its stored place with its stored size as the outer size. The frame's
// size is known only once the window system has framed the window, that is when it first
// becomes active; the client area then gives up what the frame takes.
class TOuterSize : public QObject {
public:
    TOuterSize(QWidget& Window, QSize Outer) : QObject(&Window), window_(Window), outer_(Outer) {
        Window.installEventFilter(this);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == &window_ && Event->type() == QEvent::WindowActivate) {
            const QSize frame = window_.frameGeometry().size() - window_.size();
            if (!frame.isNull())
                window_.resize(outer_ - frame);
            window_.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QSize outer_;
};

void PlaceWindow(QWidget& Window) {
    Window.move(351, 258);
    new TOuterSize(Window, QSize(640, 480));
}

} // namespace

std::unique_ptr<QApplication> InitialiseApplication(int& Argc, char** Argv) {
    if (!DisplayNamed()) {
        std::cerr << "No display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";
        SayHowToGetADisplay();
        return nullptr;
    }
    toolkitHandler = qInstallMessageHandler(EndWhenNoDisplay);
    auto application = std::make_unique<QApplication>(Argc, Argv);
    qInstallMessageHandler(toolkitHandler);
    PrepareApplication();
    return application;
}

void PrepareApplication() {
    UseUtf8Characters();
    RegisterFontSubstitutes();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tveltor-demo.png")));
}

std::unique_ptr<TForm1> CreateForm1(const QByteArray& ParsSettings) {
    try {
        auto form = std::make_unique<TForm1>(ParsSettings);
        PlaceWindow(*form);
        return form;
    } catch (const SettingsError& Error) {
        std::cerr << QCoreApplication::applicationName().toStdString()
                  << ": the window cannot be built: " << Error.what() << '\n';
        return nullptr;
    }
}
