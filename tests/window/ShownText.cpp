// SPDX-License-Identifier: MIT
#include "ShownText.h"

#include <QAbstractItemView>
#include <QLineEdit>

const QStringList shownControls = {"Edit1", "LB_Par_W",  "LB_Par_SW_W", "LBP_M", "LBP_S", "LBS_M",
                                   "LBS_S", "LB_Params", "LB_Par_SW",   "Split", "LB_CMD"};

QStringList Shown(const QWidget& Form, const QString& Control) {
    if (const auto* edit = Form.findChild<const QLineEdit*>(Control))
        return {edit->text()};
    const auto* box = Form.findChild<const QAbstractItemView*>(Control);
    if (box == nullptr)
        return {QStringLiteral("<no control named %1>").arg(Control)};
    QStringList rows;
    const QAbstractItemModel* model = box->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(model->index(row, 0).data().toString());
    return rows;
}

QString Describe(const QWidget& Form) {
    QString description;
    for (const QString& control : shownControls) {
        for (const QString& row : Shown(Form, control))
            description += control + '\t' + row + '\n';
    }
    return description;
}

QMap<QString, QStringList> ReadDescription(const QString& Description) {
    QMap<QString, QStringList> shown;
    for (const QString& line : Description.split('\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf('\t');
        shown[line.left(tab)].push_back(line.mid(tab + 1));
    }
    return shown;
}
