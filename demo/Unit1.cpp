#include "Unit1.h"

#include "ListBox.h"
#include "VeltorSettings.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

QStringList Rows(const watcher::TStringList& List) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(List.size()));
    for (const std::string& text : List)
        rows.push_back(QString::fromStdString(text));
    return rows;
}

char UpperLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only a to z are folded, unlike the component's own comparison, so names written with other
// letters in other cases keep rows of their own.
bool SameLetters(std::string_view A, std::string_view B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](char a, char b) { return UpperLetter(a) == UpperLetter(b); });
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
    ui->LB_Params->setItems(Rows(Pars.FoundParams()));
    ui->LB_Par_SW->setItems(Rows(Pars.FoundSwitches()));
    ui->LB_Par_W->setItems(Rows(Pars.ParamWatch));
    ui->LB_Par_SW_W->setItems(Rows(Pars.SwitchWatch));
    ui->Split->setItems(Rows(Pars.ParamString));
    ShowCommandLine();
}

void TForm1::ShowCommandLine() {
    std::string line;
    for (const std::string& entry : Pars.ParamString) {
        line += entry;
        line += ' ';
    }
    ui->Edit1->setText(QString::fromStdString(line));
}

void TForm1::Edit1Change() {
    EmptyResultColumns();
    Pars.Execute_LINE(ui->Edit1->text().toStdString());
    ShowFoundLists();
}

void TForm1::LB_CMDClick() {
    const int picked = ui->LB_CMD->ItemIndex();
    if (picked < 0)
        return;
    EmptyResultColumns();
    ui->Edit1->setText(ui->LB_CMD->Row(picked));
    Pars.Execute_LINE(ui->Edit1->text().toStdString());
    ShowFoundLists();
}

void TForm1::SpeedButton1Click() {
    QApplication::quit();
}

void TForm1::ParsParamMatch(watcher::TVeltor* /*Sender*/, bool CaseMatch, std::string Param,
                            std::string Reference) {
    ShowMatch(Pars.ParamWatch, ui->LBP_M, ui->LBP_S, CaseMatch, Param, Reference);
}

void TForm1::ParsSwitchMatch(watcher::TVeltor* /*Sender*/, bool CaseMatch, std::string ParamSwitch,
                             std::string Reference) {
    ShowMatch(Pars.SwitchWatch, ui->LBS_M, ui->LBS_S, CaseMatch, ParamSwitch, Reference);
}

void TForm1::ShowMatch(const watcher::TStringList& Watch, TListBox* ModeBox, TListBox* ReferenceBox,
                       bool CaseMatch, const std::string& Name, const std::string& Reference) {
    const int watched = static_cast<int>(Watch.size());
    if (ModeBox->Count() != watched) {
        ModeBox->setItems(QStringList(watched, QStringLiteral("  NO")));
        ReferenceBox->setItems(QStringList(watched, QString()));
    }
    const QString mode = CaseMatch ? QStringLiteral("True") : QStringLiteral("False");
    const QString reference = QString::fromStdString(Reference);
    for (int row = 0; row < watched; ++row) {
        if (SameLetters(Name, Watch[static_cast<std::size_t>(row)])) {
            ModeBox->setRow(row, mode);
            ReferenceBox->setRow(row, reference);
        }
    }
}

void TForm1::EmptyResultColumns() {
    ui->LBP_M->setItems({});
    ui->LBS_M->setItems({});
    ui->LBP_S->setItems({});
    ui->LBS_S->setItems({});
}

void TForm1::ShowFoundLists() {
    ui->LB_Params->setItems(Rows(Pars.FoundParams()));
    ui->LB_Par_SW->setItems(Rows(Pars.FoundSwitches()));
    ui->Split->setItems(Rows(Pars.ParamString));
}
