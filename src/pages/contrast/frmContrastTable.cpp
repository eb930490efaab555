#include "pages/contrast/frmContrastTable.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "pages/contrast/ContrastTableCommands.h"
#include "pages/contrast/PageSupport.h"
#include "pages/contrast/ProfileText.h"
#include "pages/contrast/ctlContrastTableAdjust.h"
#include "platform/AnsiFile.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zr4 {

namespace {

const QString kTitle = "ZR4 Contrast Table Editor";
const QString kFilter = "ZR4 Contrast Tables (*.cts)|*.cts|";

int Channel() {
    return ProgramState().CurrentChannel;
}

std::string* CommandArray(int table) {
    ProgramWide& s = ProgramState();
    return table == 1 ? s.GainTableCommands1 : table == 2 ? s.GainTableCommands2 : s.GainTableCommands3;
}

// The gain texts of a table in the module, by row.
std::string GainText(const clsQYModuleProperties& m, int table, int index) {
    return table == 1 ? m.GainTable1(index) : table == 2 ? m.GainTable2(index) : m.GainTable3(index);
}
void SetGainText(clsQYModuleProperties& m, int table, int index, const std::string& text) {
    if (table == 1)
        m.GainTable1(index, text);
    else if (table == 2)
        m.GainTable2(index, text);
    else
        m.GainTable3(index, text);
}

// The file dialog starts in the program's folder with the name the shared dialog last had, given
// the contrast table file's own type (the last name is often a configuration file's).
QString InitialPath() {
    QString name = MainWindow() ? QFileInfo(MainWindow()->cdgFileName).completeBaseName() : QString();
    if (!name.isEmpty())
        name += QStringLiteral(".cts");
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void RememberPath(const QString& path) {
    if (MainWindow())
        MainWindow()->cdgFileName = path;
}

QString SectionOf(int table) {
    return QStringLiteral("ZR4 Contrast Table %1").arg(table);
}

const QString kAllRowsMissing = QStringLiteral("all");

// The rows whose key the file lacks, by table and by the step numbers the columns show ("table 1,
// steps 1 to 4 and 32; table 3, step 7"); kAllRowsMissing when it holds none; "" when it holds all.
QString MissingRowsText(const ProfileText& file) {
    QStringList tables;
    int total = 0, absent = 0;
    for (int t = 1; t <= 3; ++t) {
        const int steps = ContrastTable(t).steps;
        total += steps;
        QStringList ranges;
        int count = 0;
        for (int step = 1; step <= steps; ++step) {
            // Key Gain<n> holds the row of step number steps + 1 - n.
            if (file.Has(SectionOf(t), QStringLiteral("Gain%1").arg(steps + 1 - step)))
                continue;
            int last = step;
            while (last < steps && !file.Has(SectionOf(t), QStringLiteral("Gain%1").arg(steps - last)))
                ++last;
            ranges << (last == step ? QString::number(step) : QStringLiteral("%1 to %2").arg(step).arg(last));
            count += last - step + 1;
            step = last;
        }
        absent += count;
        if (ranges.isEmpty())
            continue;
        const QString last = ranges.takeLast();
        tables << QStringLiteral("table %1, %2 %3")
                      .arg(t)
                      .arg(count == 1 ? "step" : "steps")
                      .arg(ranges.isEmpty() ? last : ranges.join(", ") + " and " + last);
    }
    if (absent == total)
        return kAllRowsMissing;
    return tables.join("; ");
}

} // namespace

frmContrastTable::frmContrastTable(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Contrast Table Editor");
    SSTab2 = new QTabWidget(this);
    const struct {
        int steps;
        const char* upper;
        const char* lower;
    } kLayout[3] = {{32, "+9 Volt", "-9 Volt"}, {16, "5 Volt", "0 Volt"}, {32, "9 Volt", "0 Volt"}};
    for (int t = 0; t < 3; ++t) {
        auto* page = new QWidget;
        auto* column = new ctlContrastTableAdjust(page);
        QVariantMap bag;
        bag["Steps"] = kLayout[t].steps;
        bag["UpperVoltage"] = kLayout[t].upper;
        bag["LowerVoltage"] = kLayout[t].lower;
        column->ReadProperties(bag);
        auto* l = new QVBoxLayout(page);
        l->addWidget(column);
        SSTab2->addTab(page, QStringLiteral("Table %1").arg(t + 1));
        columns_[t] = column;
    }
    ctlContrastTableAdjust1 = columns_[0];
    ctlContrastTableAdjust2 = columns_[1];
    ctlContrastTableAdjust3 = columns_[2];

    cmdLoadFile = new QPushButton("Load", this);
    cmdSave = new QPushButton("Save", this);
    cmdQ3Write = new QPushButton("Write to ZR4", this);
    cmdRestoreDefaults = new QPushButton("Restore Default Curves", this);
    cmdClose = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdLoadFile, cmdSave, cmdQ3Write, cmdRestoreDefaults, cmdClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab2);
    layout->addLayout(buttons);

    connect(cmdLoadFile, &QPushButton::clicked, this, &frmContrastTable::cmdLoadFile_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmContrastTable::cmdSave_Click);
    connect(cmdQ3Write, &QPushButton::clicked, this, &frmContrastTable::cmdQ3Write_Click);
    connect(cmdRestoreDefaults, &QPushButton::clicked, this, &frmContrastTable::cmdRestoreDefaults_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmContrastTable::cmdClose_Click);

    Form_Load();
    KeepReturnInTheEdits(*this);
}

void frmContrastTable::Form_Load() {
    frmZR4ModuleWizard& w = ActiveWizard();
    const int c = Channel();
    if (!w.Moduleinfo.TablesInit(c)) {
        SetDefaultTables();
        w.Moduleinfo.TablesInit(c, true);
    } else {
        LoadSettings();
    }
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < ContrastTable(t).steps; ++k)
            CommandArray(t)[k] = GainTableCommandPrefix(t, k);
    // The port's state when the editor opens decides; it is not looked at again.
    cmdQ3Write->setEnabled(w.Link().PortOpen());
}

void frmContrastTable::SetDefaultTables() {
    for (int t = 1; t <= 3; ++t)
        for (int k = 0; k < ContrastTable(t).steps; ++k)
            columns_[t - 1]->Gain(k, DefaultGain(t, k));
}

void frmContrastTable::LoadSettings() {
    const clsQYModuleProperties& m = ActiveWizard().Moduleinfo;
    const int c = Channel();
    for (int t = 1; t <= 3; ++t) {
        const int n = ContrastTable(t).steps;
        for (int k = 0; k < n; ++k)
            columns_[t - 1]->Gain(k, Val(GainText(m, t, c * n + k)));
    }
}

void frmContrastTable::StoreSettings() {
    clsQYModuleProperties& m = ActiveWizard().Moduleinfo;
    const int c = Channel();
    for (int t = 1; t <= 3; ++t) {
        const int n = ContrastTable(t).steps;
        for (int k = 0; k < n; ++k)
            SetGainText(m, t, c * n + k, NumText(columns_[t - 1]->Gain(k)));
    }
}

void frmContrastTable::done(int result) {
    try {
        StoreSettings();
    } catch (const ZrError& e) {
        UI().MsgBox(QString::fromStdString(e.description()), MsgButtons::OK, kTitle, MsgIcon::Critical);
    }
    QDialog::done(result);
}

void frmContrastTable::cmdQ3Write_Click() {
    ShowBusyPointer();
    // The row being written, for the box of a failure: the rows before it are on the board. It is
    // named by the step number its column shows beside it (the top row is the highest step).
    int table = 1;
    int row = 0;
    const auto rowText = [&] {
        return QStringLiteral("table %1, step %2").arg(table).arg(ContrastTable(table).steps - row);
    };
    const auto stop = [&](const QString& why) {
        ResetMousePointer();
        UI().MsgBox(
            "Writing the contrast tables stopped at " + rowText() + ": " + why +
                "\r\n\r\nThe rows before it were written; this row and the rest were not. Write the tables again when the board answers.",
            MsgButtons::OK, kTitle, MsgIcon::Critical);
    };
    frmZR4ModuleWizard* wizard = nullptr;
    try {
        wizard = &ActiveWizard();
        BoardLink& link = wizard->Link();
        for (table = 1; table <= 3; ++table) {
            for (row = 0; row < ContrastTable(table).steps; ++row) {
                const std::string line =
                    GainTableCommand(CommandArray(table)[row], columns_[table - 1]->EncodedGain(row));
                std::string reply;
                if (!link.SendCommandQuiet(line, reply)) {
                    stop(QString::fromStdString("the board did not answer " + WithinTimeOut(kCommandMs) +
                                                "."));
                    return;
                }
                // A reply holding "ERROR" anywhere is the board's refusal of the row, and so is
                // one holding "error", as for every other line; the feedback level plays no part:
                // a row's reply is judged by the refusal alone.
                if (ReplyHoldsError(reply)) {
                    stop("the board answered \"" + BoardText(reply) + "\".");
                    return;
                }
            }
        }
    } catch (const ZrError& e) {
        stop(QString::fromStdString(e.description()));
        return;
    }
    ResetMousePointer();
    UI().MsgBox("Contrast tables written to hardware.", MsgButtons::OK, kTitle, MsgIcon::Information);
}

void frmContrastTable::cmdLoadFile_Click() {
    const QString path = UI().GetOpenFileName({"Open", kFilter, "cts", InitialPath(), false});
    if (path.isEmpty())
        return;
    RememberPath(path);
    try {
        QString text;
        QString error;
        TextForm form = TextForm::Ansi;
        if (!ReadUserText(path, kContrastTableFileKind, &text, &error, &form))
            throw ZrError(ErrDownload, error.toStdString());
        const ProfileText file(text, form);
        // A row the file does not hold is set to 100 %, and said: a file of none of the rows
        // is no contrast table file and changes nothing.
        const QString missing = MissingRowsText(file);
        if (missing == kAllRowsMissing) {
            UI().MsgBox(
                "\"" + path +
                    "\" holds none of the gains of a contrast table file (sections \"ZR4 Contrast Table 1\" to \"ZR4 Contrast Table 3\", keys Gain1 and on). Nothing was loaded.",
                MsgButtons::OK, kTitle, MsgIcon::Exclamation);
            return;
        }
        for (int t = 1; t <= 3; ++t)
            for (int n = 1; n <= ContrastTable(t).steps; ++n) {
                const QString value = file.Value(SectionOf(t), QStringLiteral("Gain%1").arg(n), "100");
                columns_[t - 1]->Gain(n - 1, Val(value.toStdString()));
            }
        if (!missing.isEmpty())
            UI().MsgBox("\"" + path + "\" holds no gain for " + missing + ". These rows were set to 100 %.",
                        MsgButtons::OK, kTitle, MsgIcon::Exclamation);
    } catch (const ZrError& e) {
        UI().MsgBox(QString::fromStdString(e.description()), MsgButtons::OK, kTitle);
    }
}

void frmContrastTable::cmdSave_Click() {
    // Asks nothing before an existing file: the save merges our keys into it, and its other
    // sections, keys and text stay.
    const QString path =
        UI().GetSaveFileName({"Save As", kFilter, "cts", InitialPath(), false, 1, FileRefusalFor(nullptr)});
    if (path.isEmpty())
        return;
    RememberPath(path);
    try {
        // Keys, sections and other text already in the file stay; ours are replaced in place. A
        // file that cannot be read whole as text (UTF-16 text, a binary file, one too large) is
        // never replaced: what it held would be lost or scrambled.
        // The file of an open window is no contrast table file: its sections would end its reading.
        RefuseFileOfAnotherWindow(path, nullptr);
        ProfileText file;
        if (QFileInfo::exists(path)) {
            QString text;
            QString error;
            TextForm form = TextForm::Ansi;
            bool invalid = false;
            if (!ReadUserText(path, kContrastTableFileKind, &text, &error, &form, &invalid))
                throw ZrError(
                    ErrDownload,
                    (invalid ? error + QStringLiteral(" The file was not changed; save under another name.")
                             : error)
                        .toStdString());
            file = ProfileText(text, form);
        }
        for (int t = 1; t <= 3; ++t)
            for (int n = 1; n <= ContrastTable(t).steps; ++n)
                file.SetValue(SectionOf(t), QStringLiteral("Gain%1").arg(n),
                              QString::fromStdString(NumText(columns_[t - 1]->Gain(n - 1))));
        QString error;
        if (!WriteFileAtomically(path, file.Bytes(), &error))
            throw ZrError(ErrDownload, error.toStdString());
        FileWritten(path, nullptr);
    } catch (const ZrError& e) {
        UI().MsgBox(QString::fromStdString(e.description()), MsgButtons::OK, kTitle);
    }
}

void ShowContrastTableEditor(QWidget* parent) {
    if (!MainWindow() || !MainWindow()->ActiveConnection()) {
        UI().MsgBox(
            "The contrast table editor works on the tables of a connection window.  Open or select a connection window first.",
            MsgButtons::OK, kTitle, MsgIcon::Exclamation);
        return;
    }
    frmContrastTable editor(parent ? parent : MainWindow());
    editor.exec();
}

} // namespace zr4
