// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "AsciiCase.h"
#include "ListBox.h"
#include "VeltorSettings.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QFile>

#include <functional>

namespace {

QStringList Rows(const watcher::TStringList& List) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(List.size()));
    for (const std::string& text : List)
        rows.push_back(QString::fromStdString(text));
    return rows;
}

} // namespace

TForm1::TForm1(const QByteArray& ParsSettings, QWidget* Parent)
    : QWidget(Parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    Pars.Name = "Pars";
    ReadVeltorSettings(Pars, ParsSettings,
                       {{"ParsParamMatch", std::bind_front(&TForm1::ParsParamMatch, this)},
                        {"ParsSwitchMatch", std::bind_front(&TForm1::ParsSwitchMatch, this)}});
    Pars.SettingsLoaded();
    FormCreate();
}

TForm1::~TForm1() = default;

QByteArray TForm1::StoredParsSettings() {
    QFile stored(QStringLiteral(":/Pars.json"));
    stored.open(QIODevice::ReadOnly);
    return stored.readAll();
}

void TForm1::FormCreate() {
    ui->LB_Par_W->setItems(Rows(Pars.ParamWatch));
    ui->LB_Par_SW_W->setItems(Rows(Pars.SwitchWatch));
    ShowResults();
    ShowCommandLine();
}

void TForm1::ShowCommandLine() {
    std::string line;
    for (const std::string& entry : Pars.ParamString) {
        line += entry;
        line += ' ';
    }
    SetEditText(QString::fromStdString(line));
}

// QLineEdit leaves the cursor at the end of a text it is given, and so shows the line's tail: a
// long line would hide the program and the first entries. A user typing the line starts at its
// beginning, and so does the line the program puts there; typed text keeps Qt's own cursor.
void TForm1::SetEditText(const QString& Line) {
    ui->Edit1->setText(Line);
    ui->Edit1->setCursorPosition(0);
}

void TForm1::Edit1Change() {
    Parse(ui->Edit1->text());
}

void TForm1::LB_CMDClick() {
    const int picked = ui->LB_CMD->ItemIndex();
    if (picked < 0)
        return;
    SetEditText(ui->LB_CMD->Row(picked));
    // The picked line is parsed even when the edit box held it already and so raised no change.
    Parse(ui->Edit1->text());
}

// The handlers only note what the result columns are to show; every list box is given its rows
// once the evaluation is done, so that a box whose rows stay the same is left as it is.
void TForm1::Parse(const QString& Line) {
    paramResults_ = {};
    switchResults_ = {};
    Pars.Execute_LINE(Line.toStdString());
    ShowResults();
}

void TForm1::SpeedButton1Click() {
    QApplication::quit();
}

void TForm1::ParsParamMatch(watcher::TVeltor* /*Sender*/, bool CaseMatch, std::string Param,
                            std::string Reference) {
    paramResults_.ShowMatch(Pars.ParamWatch, CaseMatch, Param, Reference);
}

void TForm1::ParsSwitchMatch(watcher::TVeltor* /*Sender*/, bool CaseMatch, std::string ParamSwitch,
                             std::string Reference) {
    switchResults_.ShowMatch(Pars.SwitchWatch, CaseMatch, ParamSwitch, Reference);
}

void TForm1::TResultColumn::ShowMatch(const watcher::TStringList& Watch, bool CaseMatch,
                                      const std::string& Name, const std::string& Reference) {
    const auto watched = static_cast<qsizetype>(Watch.size());
    if (Modes.size() != watched) {
        Modes = QStringList(watched, QStringLiteral("  NO"));
        References = QStringList(watched, QString());
    }
    const QString mode = CaseMatch ? QStringLiteral("True") : QStringLiteral("False");
    const QString reference = QString::fromStdString(Reference);
    for (qsizetype row = 0; row < watched; ++row) {
        if (SameIgnoringAsciiCase(Name, Watch[static_cast<std::size_t>(row)])) {
            Modes[row] = mode;
            References[row] = reference;
        }
    }
}

void TForm1::ShowResults() {
    ui->LBP_M->setItems(paramResults_.Modes);
    ui->LBP_S->setItems(paramResults_.References);
    ui->LBS_M->setItems(switchResults_.Modes);
    ui->LBS_S->setItems(switchResults_.References);
    ui->LB_Params->setItems(Rows(Pars.FoundParams()));
    ui->LB_Par_SW->setItems(Rows(Pars.FoundSwitches()));
    ui->Split->setItems(Rows(Pars.ParamString));
}
