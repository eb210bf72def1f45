// SPDX-License-Identifier: MIT
// The window's response times as a user meets them, off screen: each runs from the user's action
// until every control shows its new state. Beside the paste of a megabyte into the edit box stands
// the work that no window can avoid for it: the same text set into a bare line edit, and one
// evaluation of it by a component with the window's watch lists whose handlers only count. The
// paste into the bare line edit shows what Qt's own paste costs. bench/window/ratios.py reads the
// medians.

#include "ListBox.h"
#include "Program.h"
#include "VeltorSettings.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace {

constexpr qsizetype kPasteSize = 1 << 20;

// Everything that Qt has queued or timed for now (the list boxes' delayed layouts, update
// requests, the paints they lead to) is run until nothing is left.
void Settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
    }
}

// The sample lines one after the other without their program names, again and again, set apart
// by blanks and tabs, up to exactly `Size` bytes; each sample's quotes close within it.
QString SampleLikeLine(const QStringList& Samples, qsizetype Size) {
    static constexpr std::array<const char*, 4> gaps = {" ", "\t", "  ", " \t "};
    QString line = Samples.front().section(' ', 0, 0);
    for (std::size_t next = 0;; ++next) {
        const QString& sample = Samples[static_cast<qsizetype>(next) % Samples.size()];
        const QString tail = QLatin1String(gaps[next % gaps.size()]) + sample.section(' ', 1);
        if (line.size() + tail.size() > Size)
            break;
        line += tail;
    }
    line.resize(Size, ' ');
    return line;
}

// The demo's window and a bare line edit in a window of its own, both shown. The bare line edit has
// the edit box's place, length limit and style sheet, so that it draws the text the same way.
struct TScene {
    TScene()
        : form(CreateForm1()), edit(form->findChild<QLineEdit*>("Edit1")),
          samples(form->findChild<TListBox*>("LB_CMD")) {
        for (int row = 0; row < samples->Count(); ++row)
            sampleLines.push_back(samples->Row(row));
        megabyte = SampleLikeLine(sampleLines, kPasteSize);
        form->show();
        bareWindow.resize(form->size());
        bareWindow.setStyleSheet(form->styleSheet());
        bare.setMaxLength(edit->maxLength());
        bare.setGeometry(edit->geometry());
        bareWindow.show();
        QGuiApplication::clipboard()->setText(megabyte);
        Focus(*form, *edit);
    }

    // Qt's line edit takes in and draws a long text at another pace with the focus than without.
    // The edit box has the focus in the active window when the user types or pastes, so the bare
    // one is measured in that state too.
    static void Focus(QWidget& Window, QWidget& Control) {
        Window.activateWindow();
        Control.setFocus();
        Settle();
    }

    std::unique_ptr<TForm1> form;
    QLineEdit* edit;
    TListBox* samples;
    QWidget bareWindow;
    QLineEdit bare{&bareWindow};
    QStringList sampleLines;
    QString megabyte;
};

TScene* scene = nullptr;

// Times one action up to the moment every control shows its outcome; `Before` sets the scene up
// beforehand, untimed.
template <typename Prepare, typename Act>
void TimeShown(benchmark::State& State, Prepare&& Before, Act&& Action) {
    for (auto _ : State) {
        Before();
        Settle();
        const auto start = std::chrono::steady_clock::now();
        Action();
        Settle();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        State.SetIterationTime(taken.count());
    }
}

void SetBytes(benchmark::State& State, qsizetype Size) {
    State.SetBytesProcessed(State.iterations() * Size);
}

void BM_WindowPaste(benchmark::State& State) {
    TScene& s = *scene;
    TimeShown(
        State,
        [&s] {
            s.edit->setText(s.sampleLines.front());
            s.edit->selectAll();
        },
        [&s] { QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier); });
    if (s.edit->text() != s.megabyte)
        State.SkipWithError("the paste did not arrive in the edit box");
    State.counters["entries"] = s.form->findChild<TListBox*>("Split")->Count();
    SetBytes(State, kPasteSize);
}

// Runs `Bench` with the bare line edit in the focus, then gives it back to the edit box.
template <typename Bench> void WithBareFocused(benchmark::State& State, Bench&& Run) {
    TScene& s = *scene;
    TScene::Focus(s.bareWindow, s.bare);
    if (!s.bare.hasFocus())
        State.SkipWithError("the bare line edit did not get the focus");
    Run(s);
    TScene::Focus(*s.form, *s.edit);
}

void BM_FloorBareLineEdit(benchmark::State& State) {
    WithBareFocused(State, [&State](TScene& s) {
        TimeShown(
            State, [&s] { s.bare.setText(s.sampleLines.front()); },
            [&s] { s.bare.setText(s.megabyte); });
    });
    SetBytes(State, kPasteSize);
}

void BM_BarePaste(benchmark::State& State) {
    WithBareFocused(State, [&State](TScene& s) {
        TimeShown(
            State,
            [&s] {
                s.bare.setText(s.sampleLines.front());
                s.bare.selectAll();
            },
            [&s] { QTest::keyClick(&s.bare, Qt::Key_V, Qt::ControlModifier); });
        if (s.bare.text() != s.megabyte)
            State.SkipWithError("the paste did not arrive in the bare line edit");
    });
    SetBytes(State, kPasteSize);
}

void BM_FloorExecute_LINE(benchmark::State& State) {
    const std::string line = scene->megabyte.toStdString();
    watcher::TVeltor veltor;
    std::int64_t events = 0;
    const watcher::TParamMatch count = [&events](watcher::TVeltor*, bool, std::string,
                                                 std::string) { ++events; };
    ReadVeltorSettings(veltor, TForm1::StoredParsSettings(),
                       {{"ParsParamMatch", count}, {"ParsSwitchMatch", count}});
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        veltor.Execute_LINE(line);
        benchmark::DoNotOptimize(events);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        State.SetIterationTime(taken.count());
    }
    State.counters["events"] =
        static_cast<double>(events) / static_cast<double>(State.iterations());
    SetBytes(State, kPasteSize);
}

void BM_WindowKeystroke(benchmark::State& State) {
    TScene& s = *scene;
    TimeShown(
        State, [&s] { s.edit->setText(s.sampleLines[3]); },
        [&s] { QTest::keyClick(s.edit, Qt::Key_X); });
    if (s.edit->text() != s.sampleLines[3] + 'x')
        State.SkipWithError("the keystroke did not arrive in the edit box");
}

void BM_WindowPickSample(benchmark::State& State) {
    TScene& s = *scene;
    const QPoint row = s.samples->visualRect(s.samples->model()->index(3, 0)).center();
    TimeShown(
        State,
        [&s] {
            s.edit->setText(s.sampleLines.front());
            s.samples->clearSelection();
        },
        [&s, row] { QTest::mouseClick(s.samples->viewport(), Qt::LeftButton, {}, row); });
    if (s.edit->text() != s.sampleLines[3])
        State.SkipWithError("the pick did not arrive in the edit box");
}

BENCHMARK(BM_WindowPaste)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorBareLineEdit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorExecute_LINE)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePaste)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPickSample)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Off screen unless told otherwise, so that no display is needed and none adds its noise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> application = InitialiseApplication(argc, argv);
    if (!application)
        return 1;
    {
        TScene shown;
        scene = &shown;
        benchmark::RunSpecifiedBenchmarks();
        scene = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
