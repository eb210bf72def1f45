// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Veltor.h>

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class TForm1;
}
class TListBox;

// The demonstration window: it shows the watch lists of its component `Pars`, what `Pars` finds
// in the command line of the edit box, and per watched name the match mode and the Reference.
// Every change of the command line, typed or picked from the sample lines, is parsed at once.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the controls from the form, reads the stored settings of `Pars` (the program's own by
    // default), lets `Pars` evaluate, then fills the window. Throws SettingsError when the
    // settings of `Pars` are faulty; no window is left behind then.
    explicit TForm1(const QByteArray& ParsSettings = StoredParsSettings(),
                    QWidget* Parent = nullptr);
    ~TForm1() override;

    // The stored settings of `Pars` that the program is built with.
    static QByteArray StoredParsSettings();

private slots:
    void Edit1Change();
    void LB_CMDClick();
    void SpeedButton1Click();

private:
    void FormCreate();
    void ShowCommandLine();
    void ParsParamMatch(watcher::TVeltor* Sender, bool CaseMatch, std::string Param,
                        std::string Reference);
    void ParsSwitchMatch(watcher::TVeltor* Sender, bool CaseMatch, std::string ParamSwitch,
                         std::string Reference);
    void Parse(const QString& Line);
    void SetEditText(const QString& Line);
    void ShowResults();

    // What a result column is to show: a match mode and a Reference per watched name, or no rows
    // while no name of its list has matched.
    struct TResultColumn {
        QStringList Modes;
        QStringList References;
        void ShowMatch(const watcher::TStringList& Watch, bool CaseMatch, const std::string& Name,
                       const std::string& Reference);
    };

    std::unique_ptr<Ui::TForm1> ui;
    watcher::TVeltor Pars;
    // Filled by the handlers while `Pars` evaluates, shown once it is done.
    TResultColumn paramResults_;
    TResultColumn switchResults_;
};
