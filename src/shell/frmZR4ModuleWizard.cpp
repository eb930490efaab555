#include "shell/frmZR4ModuleWizard.h"

#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "engine/GenerateCommands.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "engine/PowerSequenceConversion.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/FileIdentity.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "platform/SettingsStore.h"
#include "shell/BoardRules.h"
#include "shell/CWButton.h"
#include "shell/ChangedFile.h"
#include "shell/ConnectionFile.h"
#include "shell/ConnectionPanel.h"
#include "shell/PortList.h"
#include "shell/WizardPages.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zr4 {

namespace {

const QString kWizardCaption = QStringLiteral(" - ZR4configure Wizard");

} // namespace

frmZR4ModuleWizard::frmZR4ModuleWizard(QWidget* parent) : QWidget(parent) {
    setWindowTitle("ZR4 Configure Wizard");
    BuildForm();
}

// A window destroyed without closing (the program's end) gives its element back as its link ends.
frmZR4ModuleWizard::~frmZR4ModuleWizard() = default;

void frmZR4ModuleWizard::BuildForm() {
    // Connection area.
    ConnectionPanel::Options options;
    options.serialNumber = true;
    options.selectableValues = true;
    options.columnSpacing = 8;
    // The panel is a child of the window; the window keeps its controls as its own members.
    auto* panel = new ConnectionPanel(options, this);
    ConnectionControls::operator=(*panel);

    // Alias.
    lblModName = new QLabel("Alias:", this);
    txtModName = new QLineEdit("QYBLNDMOD", this);
    lblModName->setBuddy(txtModName);
    txtModName->installEventFilter(this);
    chkDualChannel = new QCheckBox("Dual Channel", this);
    auto* alias = new QHBoxLayout;
    alias->addWidget(lblModName);
    alias->addWidget(txtModName, 1);
    alias->addSpacing(16);
    alias->addWidget(chkDualChannel);

    // The wizard's steps of channel 0.
    fraChannel0 = new QGroupBox("Configure", this);
    cwbStartWizard = new CWButton("Start...", fraChannel0);
    cwbResumeWizard = new CWButton("Resume...", fraChannel0);
    auto* steps = new QGridLayout(fraChannel0);
    steps->setHorizontalSpacing(10);
    steps->setVerticalSpacing(6);
    auto* run = new QHBoxLayout;
    run->addWidget(cwbStartWizard);
    run->addWidget(cwbResumeWizard);
    run->addStretch();
    steps->addLayout(run, 0, 0, 1, 3);
    static const char* const designCaptions[kSteps] = {"IN A", "OUT", "OUT", "OUT", "OUT", "IN A"};
    for (int k = 0; k < kSteps; ++k) {
        shpStep[k] = new QLabel(QString(QChar(0x25B6)), fraChannel0);
        shpStep[k]->setStyleSheet("color: #1a4fd0;");
        shpStep[k]->setFixedWidth(shpStep[k]->fontMetrics().horizontalAdvance(QChar(0x25B6)) + 4);
        shpStep[k]->setVisible(false);
        // A hidden marker keeps its room, so the rows do not move while a page is open.
        QSizePolicy keep = shpStep[k]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        shpStep[k]->setSizePolicy(keep);
        lblStep[k] = new QLabel(WizardStepLabel(k), fraChannel0);
        cwbStep[k] = new CWButton(designCaptions[k], fraChannel0);
        cwbStep[k]->setMinimumWidth(120);
        steps->addWidget(shpStep[k], k + 1, 0);
        steps->addWidget(lblStep[k], k + 1, 1);
        steps->addWidget(cwbStep[k], k + 1, 2);
    }
    steps->setColumnStretch(1, 1);
    cwbApply = new CWButton("Apply", fraChannel0);
    cwbSave = new CWButton("Save", fraChannel0);
    cwbRestore = new CWButton("Restore", fraChannel0);
    auto* board = new QHBoxLayout;
    board->addStretch();
    board->addWidget(cwbApply);
    board->addWidget(cwbSave);
    board->addWidget(cwbRestore);
    steps->addLayout(board, kSteps + 1, 0, 1, 3);
    cwbSave->setEnabled(false);

    cwbSaveFile = new CWButton("Save File", this);
    cwbSaveAs = new CWButton("Save File As...", this);
    auto* files = new QHBoxLayout;
    files->addStretch();
    files->addWidget(cwbSaveFile);
    files->addWidget(cwbSaveAs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(fraComm);
    layout->addLayout(alias);
    layout->addWidget(fraChannel0, 1);
    layout->addLayout(files);

    // Handlers.
    connect(optConnection[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optConnection_Click(0);
    });
    connect(optConnection[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optConnection_Click(1);
    });
    connect(PortList1, &PortList::PortChanged, this, &frmZR4ModuleWizard::PortList1_PortChanged);
    connect(cwbComm, &QPushButton::toggled, this, &frmZR4ModuleWizard::cwbComm_ValueChanged);
    // The window's own link: a table window's connection controls are off, and it uses its
    // project's link.
    connect(chkAuto, &QCheckBox::toggled, this, [this](bool on) { m_OwnLink->AutoOnDisconnect(on); });
    connect(cmbTable, &QComboBox::activated, this, [this] { cmbTable_Click(); });
    connect(txtModName, &QLineEdit::textChanged, this, [this](const QString& text) {
        try {
            SetAlias(text);
            SetSynced(0, false);
            SetSynced(1, false);
            DataChanged();
        } catch (const ZrError& e) {
            ShowPageError(e);
        }
    });
    connect(cwbStartWizard, &QPushButton::clicked, this, [this] { cwbStartWizard_ValueChanged(0, true); });
    connect(cwbResumeWizard, &QPushButton::clicked, this, [this] { cwbResumeWizard_ValueChanged(0, true); });
    using Handler = void (frmZR4ModuleWizard::*)(int, bool);
    static const Handler stepHandlers[kSteps] = {&frmZR4ModuleWizard::cwbInAInput_ValueChanged,
                                                 &frmZR4ModuleWizard::cwbOutput_ValueChanged,
                                                 &frmZR4ModuleWizard::cwbScalePosOutput_ValueChanged,
                                                 &frmZR4ModuleWizard::cwbVideoAction_ValueChanged,
                                                 &frmZR4ModuleWizard::cwbBrightnessContrast_ValueChanged,
                                                 &frmZR4ModuleWizard::cwbInputAdjustmentsA_ValueChanged};
    for (int k = 0; k < kSteps; ++k)
        connect(cwbStep[k], &QPushButton::clicked, this,
                [this, h = stepHandlers[k]] { (this->*h)(0, true); });
    connect(cwbApply, &QPushButton::clicked, this, [this] { cwbApply_ValueChanged(0, true); });
    connect(cwbSave, &QPushButton::clicked, this, [this] { cwbSave_ValueChanged(0, true); });
    connect(cwbRestore, &QPushButton::clicked, this, [this] { cwbRestore_ValueChanged(0, true); });
    connect(cwbSaveFile, &QPushButton::clicked, this, [this] { cwbSaveFile_ValueChanged(true); });
    connect(cwbSaveAs, &QPushButton::clicked, this, [this] { cwbSaveAs_ValueChanged(true); });

    m_OwnLink = std::make_unique<BoardLink>(static_cast<BoardLinkOwner&>(*this));
}

QMdiSubWindow* frmZR4ModuleWizard::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void frmZR4ModuleWizard::BringToFront() {
    if (mdiZR4Setup* main = MainWindow())
        main->BringForward(this);
}

bool frmZR4ModuleWizard::AliasEmpty() const {
    return txtModName->text().isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Load and close

void frmZR4ModuleWizard::Form_Load() {
    m_Loading = true;
    ZR4board = 0;
    SetAlias(txtModName->text());
    m_OwnLink->HoldSlot(CommSlot::Take());
    for (int c = 0; c < 2; ++c) {
        Moduleinfo.InAName(c, cwbInAInput()->text().toStdString());
        Moduleinfo.OutName(c, cwbOutput()->text().toStdString());
    }
    if (!IsNew)
        LoadConnectionFile();
    // The port the chooser shows is the window's port: it is the one Connect opens, so it is the
    // one a save keeps, also when the chooser preselected it (a new window, a file naming none).
    if (optConnection[1]->isChecked())
        if (const int port = PortList1->Port(); port != 0)
            Moduleinfo.Connection(std::to_string(port));
    m_Loading = false;
}

bool frmZR4ModuleWizard::QueryUnload() {
    try {
        if (!UnsavedData)
            return true;
        // A table window beside a stand-alone window on the same file is told from it.
        QString name = QFileInfo(MixerFileName).completeBaseName();
        if (const QString table = TableOfProject(); !table.isEmpty())
            name += " (" + table + ")";
        const MsgAnswer answer =
            UI().MsgBox("Do you want to save changes to " + name + "?", MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::No)
            return true;
        if (answer == MsgAnswer::Yes)
            return SaveForQuestion(); // the window and its data stay when it could not be saved
        if (mdiZR4Setup* main = MainWindow()) {
            main->SessionFileIndex = 0;
            main->SaveSessionList = false;
        }
        return false;
    } catch (const ZrError& e) {
        ShowPageError(e);
        return false;
    }
}

void frmZR4ModuleWizard::FormUnload() {
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    try {
        if (!m_WindowNumber.isEmpty()) {
            WindowOpen = false;
            return;
        }
        mdiZR4Setup* main = MainWindow();
        const bool exiting = main && main->SaveSessionList;
        // Closing a connected window is a disconnect: the board is told what the button would
        // tell it (AUTO mode back, when that is chosen).
        m_OwnLink->DisconnectAtClose(exiting ? BoardLink::Closing::ProgramExit
                                             : BoardLink::Closing::OneWindow);
        if (exiting && !IsNew) {
            Settings().SetString(QStringLiteral("ZR4File%1").arg(main->SessionFileIndex), MixerFileName);
            ++main->SessionFileIndex;
        }
        // The element and its port are free for other windows as soon as this one has closed.
        m_OwnLink->GiveSlotBack();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmZR4ModuleWizard::closeEvent(QCloseEvent* event) {
    if (!m_Unloaded) {
        if (!QueryUnload()) {
            event->ignore();
            return;
        }
        FormUnload();
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Properties

void frmZR4ModuleWizard::Connected(bool value) {
    MixerFound(0, value);
    fraComm->Show(Link());
}

std::int16_t frmZR4ModuleWizard::CommPort() const {
    return static_cast<std::int16_t>(PortList1->Port());
}

void frmZR4ModuleWizard::CommPort(std::int16_t value) {
    PortList1->Port(value);
}

QString frmZR4ModuleWizard::TableOfProject() const {
    if (m_WindowNumber.isEmpty() || !m_OwnerProject)
        return {};
    return QStringLiteral("table %1 of the project \"%2\"")
        .arg(m_TableNum)
        .arg(m_OwnerProject->windowTitle());
}

void frmZR4ModuleWizard::TableNum(std::int16_t value) {
    m_TableNum = value;
    fraComm->KeepTable(value);
}

void frmZR4ModuleWizard::WindowNumber(const QString& value) {
    m_WindowNumber = value;
    if (!value.isEmpty()) {
        EnableCommControls(false);
        // A table window talks through its project's link; the element it took at its load
        // goes back to the pool at once instead of staying taken for the rest of the run.
        m_OwnLink->GiveSlotBack();
    }
}

bool frmZR4ModuleWizard::SyncedWithBox(int subscript) const {
    if (subscript < 0 || subscript > 1)
        RaiseSubscript();
    return m_SyncedWithBox[subscript];
}

void frmZR4ModuleWizard::SyncedWithBox(int subscript, bool value) {
    // The buttons always say what the flag says, whoever sets it (a page as it closes).
    SetSynced(subscript, value);
}

bool frmZR4ModuleWizard::MixerFound(int subscript) const {
    if (subscript < 0 || subscript > 1)
        RaiseSubscript();
    return m_MixerFound[subscript];
}

void frmZR4ModuleWizard::MixerFound(int subscript, bool value) {
    if (subscript < 0 || subscript > 1)
        RaiseSubscript();
    m_MixerFound[subscript] = value;
}

void frmZR4ModuleWizard::DataChanged() {
    if (m_Loading)
        return;
    UnsavedData = true;
    if (!IsNew)
        SetFileCaption(true);
}

void frmZR4ModuleWizard::SetFileCaption(bool unsaved) {
    const QFileInfo fi(MixerFileName);
    setWindowTitle(fi.completeBaseName() + "." + fi.suffix() + (unsaved ? "*" : "") + kWizardCaption);
}

void frmZR4ModuleWizard::EnableCommControls(bool Enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(lblConnection), static_cast<QWidget*>(PortList1),
          static_cast<QWidget*>(cwbComm), static_cast<QWidget*>(chkAuto), static_cast<QWidget*>(lblTable),
          static_cast<QWidget*>(cmbTable), static_cast<QWidget*>(lblFirmware),
          static_cast<QWidget*>(lblFirmwareVersion), static_cast<QWidget*>(lblFPGA),
          static_cast<QWidget*>(lblFPGARevision), static_cast<QWidget*>(lblSerial),
          static_cast<QWidget*>(lblSerialNumber), static_cast<QWidget*>(fraComm)})
        w->setEnabled(Enabled);
}

void frmZR4ModuleWizard::SetSynced(int Channel, bool Synced) {
    if (Channel < 0 || Channel > 1)
        RaiseSubscript();
    m_SyncedWithBox[Channel] = Synced;
    // The second button set is not built: only channel 0 has buttons to set.
    if (Channel == 0) {
        cwbApply->setEnabled(!Synced);
        cwbSave->setEnabled(Synced);
    }
}

// ---------------------------------------------------------------------------------------------
// Connection choice and alias

void frmZR4ModuleWizard::optConnection_Click(int Index) {
    try {
        if (Index == 0) {
            PortList1->setVisible(false);
            lblConnection->setVisible(false);
            Moduleinfo.Connection("255");
        } else {
            PortList1->setVisible(true);
            lblConnection->setVisible(true);
            if (const int port = PortList1->Port(); port != 0)
                Moduleinfo.Connection(std::to_string(port));
        }
        DataChanged();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmZR4ModuleWizard::PortList1_PortChanged() {
    // A port that differs from the one the configuration holds is a change to save, the first
    // choice after opening the file as much as any later one (at the load itself nothing is
    // marked).
    const std::string chosen = std::to_string(PortList1->Port());
    if (chosen == Moduleinfo.Connection())
        return;
    Moduleinfo.Connection(chosen);
    DataChanged();
}

void frmZR4ModuleWizard::SetAlias(const QString& text) {
    Moduleinfo.ModName(0, text.toStdString());
    Moduleinfo.ModName(1, text.toStdString());
}

void frmZR4ModuleWizard::AliasError() {
    ShowPageError(ZrError(ErrAlias, "An alias must be entered for the Mixer."));
}

bool frmZR4ModuleWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != txtModName)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only keys that type a character count as a key press of the alias: moving the cursor,
        // a modifier alone or Tab to the next control leave the board's state alone.
        if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return QWidget::eventFilter(watched, event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && AliasEmpty()) {
            AliasError();
            return true;
        }
        const bool blank = key->text() == " ";
        if (blank)
            QApplication::beep();
        try {
            SetAlias(txtModName->text());
            SetSynced(0, false);
            SetSynced(1, false);
        } catch (const ZrError& e) {
            ShowPageError(e);
        }
        // A blank never enters the alias.
        return blank;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that leaves with the whole window (another program, a box of our own) or goes
        // to the menus for a moment is not the user leaving the alias.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            if (AliasEmpty())
                AliasError();
            else
                SetAlias(txtModName->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The step engine

void frmZR4ModuleWizard::cwbResumeWizard_ValueChanged(int Index, bool Value) {
    BringToFront();
    if (!Value || AliasEmpty() || BusyPointerShown())
        return;
    try {
        CheckButtonSet(Index);
        ProgramWide& state = ProgramState();
        state.CurrentChannel = Index;
        Canceled = false;
        GoBack = false;
        int k = m_WizardStep[Index];
        if (k < 1 || k > 5) {
            k = 0;
            m_WizardStep[Index] = 0;
        }
        for (;;) {
            ShowMarker(Index, k, true);
            if (k == StepInput || k == StepAdjust)
                state.CurrentInput = 0;
            RunStep(k);
            ColourStep(Index, k);
            ShowMarker(Index, k, false);
            if (Canceled)
                break;
            if (k > 0 && GoBack) {
                m_WizardStep[Index] = static_cast<std::int16_t>(k - 1);
                --k;
                continue;
            }
            m_WizardStep[Index] = static_cast<std::int16_t>(k + 1);
            GoBack = false;
            if (k == StepInput && Index == 0) {
                const QString name = QString::fromStdString(Moduleinfo.InAName(Index));
                for (CWButton* b : {cwbInAInput(), cwbInputAdjustmentsA()}) {
                    b->setText(name);
                    b->setToolTip(name);
                }
            } else if (k == StepOutput && Index == 0) {
                const QString name = QString::fromStdString(Moduleinfo.OutName(Index));
                cwbOutput()->setText(name);
                cwbOutput()->setToolTip(name);
            }
            if (k == StepAdjust)
                break;
            ++k;
        }
        SetSynced(Index, SyncedWithBox(Index));
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmZR4ModuleWizard::RunStep(int step) {
    std::unique_ptr<QDialog> page = pageFactory ? pageFactory(step) : nullptr;
    if (!page)
        page = CreateWizardPage(step);
    page->exec();
}

void frmZR4ModuleWizard::ShowMarker(int Index, int step, bool visible) {
    if (Index == 0)
        shpStep[step]->setVisible(visible);
}

void frmZR4ModuleWizard::ColourButton(int Index, int step, bool valid) {
    if (Index != 0)
        return;
    const QColor invalid = step == StepAdjust ? Yellow() : Red();
    cwbStep[step]->OffColor(valid ? Green() : invalid);
}

void frmZR4ModuleWizard::ColourStep(int Index, int step) {
    const int input = ProgramState().CurrentInput;
    switch (step) {
    case StepInput:
        ColourButton(Index, StepInput, Moduleinfo.InputValid(Index * 2 + input));
        ColourButton(Index, StepScalePos, Moduleinfo.OutputContentValid(Index));
        break;
    case StepOutput:
        ColourButton(Index, StepOutput, Moduleinfo.OutputValid(Index));
        ColourButton(Index, StepScalePos, Moduleinfo.OutputContentValid(Index));
        break;
    case StepScalePos:
        ColourButton(Index, StepScalePos, Moduleinfo.OutputContentValid(Index));
        break;
    case StepVideoAction:
        ColourButton(Index, StepVideoAction, Moduleinfo.VideoActionValid(Index));
        break;
    case StepBrightnessContrast:
        ColourButton(Index, StepBrightnessContrast, Moduleinfo.BrightnessContrastValid(Index));
        break;
    case StepAdjust:
        ColourButton(Index, StepAdjust, Moduleinfo.AdjustmentsValid(Index * 2 + input));
        break;
    default:
        break;
    }
}

void frmZR4ModuleWizard::RefreshStepColours(int Channel) {
    Moduleinfo.ValidateInputSetup(Channel * 2);
    ColourButton(Channel, StepInput, Moduleinfo.InputValid(Channel * 2));
    Moduleinfo.ValidateOutputSetup(Channel);
    ColourButton(Channel, StepOutput, Moduleinfo.OutputValid(Channel));
    Moduleinfo.ValidateOutputContentSetup(Channel);
    ColourButton(Channel, StepScalePos, Moduleinfo.OutputContentValid(Channel));
    Moduleinfo.ValidateVideoAction(Channel);
    ColourButton(Channel, StepVideoAction, Moduleinfo.VideoActionValid(Channel));
    Moduleinfo.ValidateBrightnessContrast(Channel);
    ColourButton(Channel, StepBrightnessContrast, Moduleinfo.BrightnessContrastValid(Channel));
    Moduleinfo.ValidateAdjustments(Channel * 2);
    ColourButton(Channel, StepAdjust, Moduleinfo.AdjustmentsValid(Channel * 2));
}

// The step buttons come in two sets, one per channel; any other set does not exist.
void frmZR4ModuleWizard::CheckButtonSet(int Index) {
    if (Index < 0 || Index > 1)
        RaiseSubscript();
}

// step: the stored step the button sets (-1 keeps it); input: the current input it sets (-1 keeps it).
void frmZR4ModuleWizard::StepButton(int Index, int step, int input) {
    BringToFront();
    if (AliasEmpty() || BusyPointerShown())
        return;
    try {
        CheckButtonSet(Index);
        ProgramState().CurrentChannel = Index;
        if (input >= 0)
            ProgramState().CurrentInput = input;
        if (step >= 0)
            m_WizardStep[Index] = static_cast<std::int16_t>(step);
    } catch (const ZrError& e) {
        ShowPageError(e);
        return;
    }
    cwbResumeWizard_ValueChanged(Index, true);
}

void frmZR4ModuleWizard::cwbStartWizard_ValueChanged(int Index, bool Value) {
    BringToFront();
    if (!Value || AliasEmpty() || BusyPointerShown())
        return;
    try {
        CheckButtonSet(Index);
    } catch (const ZrError& e) {
        ShowPageError(e);
        return;
    }
    m_WizardStep[Index] = 0;
    cwbResumeWizard_ValueChanged(Index, true);
}

void frmZR4ModuleWizard::cwbInAInput_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepInput, 0);
}
void frmZR4ModuleWizard::cwbOutput_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepOutput, -1);
}
void frmZR4ModuleWizard::cwbScalePosOutput_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepScalePos, -1);
}
void frmZR4ModuleWizard::cwbVideoAction_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepVideoAction, -1);
}
void frmZR4ModuleWizard::cwbBrightnessContrast_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepBrightnessContrast, -1);
}
void frmZR4ModuleWizard::cwbInputAdjustmentsA_ValueChanged(int Index, bool Value) {
    if (Value)
        StepButton(Index, StepAdjust, 0);
}

// ---------------------------------------------------------------------------------------------
// The board: the exchange, the connect flow, loading, apply, save and restore

namespace {

const char* const kNotConnected = "The ZR4 board is not connected.";

// The window's element stays what it got at its load, so the way to a port is a new window.
const char* const kNoFreePort =
    "No serial port is free for this window: other connection and project windows hold all 60. Save this configuration, close another connection or project window, then open the configuration again to connect.";

const QString kCrLf = QStringLiteral("\r\n");

const QString kClearedOnConnect =
    "The current configuration was created for ZR4s with firmware versions 6.0 or above.  The power sequences in the configuration are not supported in this version of firmware and will be cleared.  Please re-edit the sequences under 'Power Sequences'.";
const QString kClearedOnApply =
    "The current configuration was created for ZR4s with firmware versions 6.0 or above.  The power sequences in the configuration are not supported in this version of firmware and will be cleared.  Please re-edit the sequences under 'Power Sequences.'";
const QString kConverted =
    "The current configuration was created for ZR4s with firmware versions under 6.0.  The power sequences will now be converted to the style supported by firmware version 6.0 and greater.  If the configuration file is saved, it will be saved in this style.";
const QString kConversionProblems =
    "The following problems were found when converting the power sequences:  ";

// Raised for the first page whose data the board must not get.
[[noreturn]] void RaiseInvalidPage(const char* what) {
    throw ZrError(ErrInvalidPage, std::string("There is a problem with the ") + what);
}

} // namespace

BoardLink& frmZR4ModuleWizard::Link() {
    return m_SharedLink ? *m_SharedLink : *m_OwnLink;
}

void frmZR4ModuleWizard::UseLink(BoardLink* link) {
    m_SharedLink = link;
    fraComm->ShowLinkPort(link != nullptr);
}

const BoardLink& frmZR4ModuleWizard::Link() const {
    return m_SharedLink ? *m_SharedLink : *m_OwnLink;
}

// A line lost under an exchange has released the window (and every window on that line) before
// the exchange raises the loss, whoever asked for it: a page, a maintenance command or the
// window itself; the flow that asked says it in its one box.
bool frmZR4ModuleWizard::ReadMixer(const std::string& line, std::string& inBuffer, long Timeout,
                                   BoardExchange::Pending pending, const char* ending) {
    return Link().ReadMixer(line, inBuffer, Timeout, pending, ending);
}

bool frmZR4ModuleWizard::SendCommand(const std::string& CommandName, std::string& Response) {
    return Link().SendCommand(CommandName, Response);
}

bool frmZR4ModuleWizard::DirectExchange(const std::string& line, bool discardPending) {
    std::string reply;
    return ReadMixer(line, reply, kDirectMs,
                     discardPending ? BoardExchange::Pending::Discard : BoardExchange::Pending::Leave);
}

bool frmZR4ModuleWizard::SendJudged(const std::string& line) {
    std::string reply;
    if (!SendCommand(line, reply))
        return false;
    if (IsUnexpected(reply))
        RaiseUnexpectedResponse(reply);
    return true;
}

bool frmZR4ModuleWizard::BoardOnWindowTable(BoardLink::Confirm when) {
    if (!m_WindowNumber.isEmpty()) {
        // Save and Restore act on what the board runs: a board that restarted on another table
        // while the window was idle is said before anything is selected, as a stand-alone
        // window says it. The selection alone would load what the table stores, and Save would
        // store that in silence.
        if (when == BoardLink::Confirm::Always && !Link().ConfirmBoardStayed())
            return false;
        return Link().SelectTable(cmbTable->currentText().toStdString(), false);
    }
    return Link().ConfirmTable(when);
}

bool frmZR4ModuleWizard::SendIntoTable(const std::string& line, std::string& reply) {
    if (!BoardOnWindowTable(BoardLink::Confirm::WhileUnknown))
        return false;
    // From this line on the board runs what no window on the link shows.
    Link().BoardRunsOtherSettings();
    return SendCommand(line, reply);
}

void frmZR4ModuleWizard::BoardRunsFile(const FileStamp& sent) {
    // The board runs the file's bytes; the window shows them only while it holds no change of its
    // own and its file still is what it read or wrote.
    if (IsNew || m_Unloaded || UnsavedData || m_FileStamp.digest.isEmpty() ||
        m_FileStamp.digest != sent.digest || !SameFile(m_FileStamp.path, sent.path))
        return;
    SetSynced(0, true);
}

void frmZR4ModuleWizard::cwbComm_ValueChanged(bool Value) {
    const bool asked = fraComm->ConnectAsked(Value);
    if (!m_WindowNumber.isEmpty())
        return;
    Link().ButtonToggled(asked, PortList1->Port());
}

std::string frmZR4ModuleWizard::NoFreePortText() const {
    return kNoFreePort;
}

bool frmZR4ModuleWizard::MayUseLink() {
    return !AliasEmpty();
}

void frmZR4ModuleWizard::LinkProbed(bool found, bool /*olderBoard*/) {
    MixerFound(0, found);
    if (found)
        Link().PutStatusInto(Moduleinfo);
    SetSynced(0, false);
    SetSynced(1, false);
}

void frmZR4ModuleWizard::LinkBoardFound(bool olderBoard) {
    if (UI().MsgBox("Do you want to load settings from the ZR4 into the wizard?", MsgButtons::YesNo) ==
        MsgAnswer::Yes) {
        // A line lost during the load leaves the window disconnected, which ends the connect.
        ZR4board = olderBoard ? 1 : 0;
        LoadFromMixer(0);
        DataChanged();
        return;
    }
    SetSynced(0, false);
    ReconcileSequenceStyle(olderBoard);
}

void frmZR4ModuleWizard::ShowLink(const BoardLink& link) {
    fraComm->Show(link);
}

void frmZR4ModuleWizard::LinkIdentityChanged() {
    Link().PutIdentityInto(Moduleinfo);
}

void frmZR4ModuleWizard::LinkStateChanged(bool connected) {
    MixerFound(0, connected);
}

void frmZR4ModuleWizard::BoardRunsOtherSettings() {
    SetSynced(0, false);
    SetSynced(1, false);
    // The window's own Apply records its state and its page's when it ends (ApplyAndRecord):
    // the page does not hear of the lines it writes.
    if (!m_Applying)
        emit BoardRunsOther();
}

void frmZR4ModuleWizard::ReconcileSequenceStyle(bool olderBoard) {
    if (ZR4board != 1 && olderBoard) {
        UI().MsgBox(kClearedOnConnect);
        ZR4board = 1;
        ClearPowerSequences(Moduleinfo);
        DataChanged();
        Moduleinfo.VideoActionValid(0, false);
        ColourButton(0, StepVideoAction, false);
        SetSynced(0, false);
    } else if (ZR4board == 1 && !olderBoard) {
        UI().MsgBox(kConverted);
        const std::string problems = ConvertPowerSequences(Moduleinfo);
        DataChanged();
        if (!problems.empty()) {
            UI().MsgBox(kConversionProblems + kCrLf + kCrLf + QString::fromStdString(problems) + kCrLf +
                        "Please re-edit these sequences under 'Power Sequences' as they are now cleared.");
            Moduleinfo.VideoActionValid(0, false);
            ColourButton(0, StepVideoAction, false);
        }
        SetSynced(0, false);
        ZR4board = 0;
    }
}

void frmZR4ModuleWizard::cmbTable_Click() {
    if (!m_WindowNumber.isEmpty())
        return;
    try {
        // While the board's table is unknown, a status read first: a board found on another
        // table than the window showed is said, and the pick is not sent.
        const std::string picked = cmbTable->currentText().toStdString();
        if (!BoardOnWindowTable(BoardLink::Confirm::WhileUnknown)) {
            ResetMousePointer();
            SetSynced(0, false);
            return;
        }
        // An unanswered pick leaves the combo on the table the board last reported; the board
        // may be on either, so nothing the window holds counts as the board's.
        if (!Link().TableChosen(picked)) {
            ResetMousePointer();
            SetSynced(0, false);
            return;
        }
        if (UI().MsgBox("Do you want to load settings from the ZR4 table into the wizard?",
                        MsgButtons::YesNo) == MsgAnswer::Yes)
            LoadFromMixer(0);
        else
            SetSynced(0, false);
    } catch (const ZrError& e) {
        // A line that went away while the table was picked, or a board that refused the table:
        // say so rather than end the program. What the window holds is no longer the board's.
        EndWithPageError(e);
        SetSynced(0, false);
    }
}

bool frmZR4ModuleWizard::LoadFromMixer(int Channel) {
    ShowBusyPointer();
    try {
        Moduleinfo.InitChannel(Channel);
        const bool oldStyle = ZR4board != 0;
        // Queries the board answered with an error or with a line that cannot be read: their
        // groups keep the defaults, which must not reach the board as if they were its own.
        std::vector<std::string> refused, unreadable;
        bool statusRead = false;
        for (const SettingsQuery& query : SettingsQueries(oldStyle)) {
            if (!QueryWanted(query, Moduleinfo, Channel, oldStyle))
                continue;
            std::string reply;
            const std::string command = "ZR4 " + query.word + "?";
            if (!SendCommand(command, reply)) {
                ResetMousePointer();
                // What was read stays; the flags must describe it, not what was there before.
                AfterFailedLoad(Channel);
                return false;
            }
            // Judged at any feedback level, and a message's own text lines are its settings.
            const bool error = ReplyHoldsError(command, reply);
            bool read = !error;
            if (read) {
                for (const std::string& line : ReplyLinesFor(query, reply)) {
                    try {
                        ParseReply(line, Moduleinfo);
                    } catch (const ZrError& e) {
                        if (e.number() != ErrInvalidLine)
                            throw;
                        read = false;
                    }
                }
            }
            if (!read && !query.optional)
                (error ? refused : unreadable).push_back(command);
            if (read && query.word == "Status") {
                statusRead = true;
                BoardReportedStatus();
            }
        }
        // A status the board refused or gave unreadable leaves the channel's defaults in place of
        // the status fields: the window keeps what the link holds, the board's identity included.
        if (!statusRead && Link().Connected())
            Link().PutStatusInto(Moduleinfo);
        // The board reports a Frame Sync clock, not the frame counts it came from.
        const FrameSyncClock clock = MatchFrameCountsToClock(Moduleinfo);
        RefreshStepColours(Channel);
        if (!refused.empty() || !unreadable.empty()) {
            SetSynced(Channel, false);
            ResetMousePointer();
            UI().MsgBox(QString::fromStdString(RefusedQueriesText(refused, unreadable)));
            if (!clock.Kept())
                UI().MsgBox(ClockNotKeptText(clock, QStringLiteral("The board")));
            return false;
        }
        // A clock the window cannot send again leaves the board holding another than the window.
        SetSynced(Channel, clock.Kept());
        ResetMousePointer();
        if (!clock.Kept())
            UI().MsgBox(ClockNotKeptText(clock, QStringLiteral("The board")));
        return true;
    } catch (const ZrError& e) {
        EndWithMenuError(e);
        try {
            AfterFailedLoad(Channel);
        } catch (const ZrError&) {
            // A channel outside 0..1 was never loaded: nothing to validate.
        }
        return false;
    }
}

void frmZR4ModuleWizard::AfterFailedLoad(int Channel) {
    // The load began with the channel's defaults: the status the probe read is still the
    // board's, and stays what the labels and the maintenance commands use.
    if (Link().Connected())
        Link().PutStatusInto(Moduleinfo);
    RevalidateChannel(Moduleinfo, Channel);
    ColourFromFlags(Channel);
}

void frmZR4ModuleWizard::ColourFromFlags(int Channel) {
    ColourButton(Channel, StepInput, Moduleinfo.InputValid(Channel * 2));
    ColourButton(Channel, StepOutput, Moduleinfo.OutputValid(Channel));
    ColourButton(Channel, StepScalePos, Moduleinfo.OutputContentValid(Channel));
    ColourButton(Channel, StepVideoAction, Moduleinfo.VideoActionValid(Channel));
    ColourButton(Channel, StepBrightnessContrast, Moduleinfo.BrightnessContrastValid(Channel));
    ColourButton(Channel, StepAdjust, Moduleinfo.AdjustmentsValid(Channel * 2));
}

bool frmZR4ModuleWizard::ApplyCommands(int Channel) {
    BusyPointer busy;
    const bool nested = m_Applying;
    m_Applying = true;
    struct Done {
        bool& flag;
        bool value;
        ~Done() { flag = value; }
    } done{m_Applying, nested};
    try {
        if (!cwbComm->isChecked())
            throw ZrError(ErrNotConnected, kNotConnected);

        if (!m_WindowNumber.isEmpty() && ZR4board != ZR4boardFromProject) {
            if (ZR4board == 1) {
                UI().MsgBox(kConverted);
                const std::string problems = ConvertPowerSequences(Moduleinfo);
                SetSynced(0, false);
                DataChanged();
                ZR4board = 0;
                if (!problems.empty()) {
                    UI().MsgBox(kConversionProblems + kCrLf + QString::fromStdString(problems) + kCrLf +
                                kCrLf + "Please re-edit these sequences under 'Power Sequences'.");
                    ProgramState().SequenceStyleChanged = true;
                    Moduleinfo.VideoActionValid(0, false);
                    ColourButton(Channel, StepVideoAction, false);
                    return false;
                }
            } else {
                ZR4board = 1;
                ClearPowerSequences(Moduleinfo);
                SetSynced(0, false);
                DataChanged();
                UI().MsgBox(kClearedOnApply);
                ProgramState().SequenceStyleChanged = true;
                ColourButton(Channel, StepVideoAction, false);
                return false;
            }
        }

        if (!Moduleinfo.InputValid(Channel * 2))
            RaiseInvalidPage(
                "input setup parameters, or they have not been set up.  Click 'Input Setup' to edit.");
        if (!Moduleinfo.OutputValid(Channel))
            RaiseInvalidPage(
                "output setup parameters, or they have not been set up.  Click 'Output Setup' to edit.");
        if (!Moduleinfo.OutputContentValid(Channel))
            RaiseInvalidPage(
                "Scale and Position parameters, or they have not been set up.  Click 'Scale and Position' to edit.");
        if (!Moduleinfo.VideoActionValid(Channel))
            RaiseInvalidPage(
                "power sequence parameters, or they have not been set up.  Click 'Power Sequences' to edit.");
        if (!Moduleinfo.BrightnessContrastValid(Channel))
            RaiseInvalidPage(
                "contrast and brightness parameters, or they have not been set up.  Click 'Contrast/Brightness Setup' to edit.");

        if (FrameRatioClockWarning(Moduleinfo, Channel) &&
            UI().MsgBox(
                "The Input/Output Timing Parameters combined with Frame Ratio Output Synchronization generate an output pixel clock rate greater than 136MHz." +
                    kCrLf +
                    "Firmware version 6.13 or later is required to properly support this pixel clock rate.",
                MsgButtons::OKCancel) == MsgAnswer::Cancel)
            return false;

        GenerateCommands(Channel, Moduleinfo, ZR4board != 0);
        // A board may have come back from a power cycle on another table while the window was
        // idle. A stand-alone window reads its status first (the read then also settles a line
        // an earlier time-out left unsettled); a table window selects its table after "ZR4 EXT".
        // (An Apply sends all that the window shows, and its closing status read checks where
        // the board is, so a table window's selection needs no status read before it.)
        const bool tableWindow = !m_WindowNumber.isEmpty();
        if (!tableWindow && !BoardOnWindowTable(BoardLink::Confirm::Always))
            return false;
        if (!DirectExchange("ZR4 EXT", false))
            return false;
        if (tableWindow && !BoardOnWindowTable(BoardLink::Confirm::WhileUnknown))
            return false;
        // From the first line on the board runs neither what it ran nor, until "ZR4 Apply" is
        // answered, what the window shows.
        Link().BoardRunsOtherSettings();
        const int sentTo = Link().TableOfBoard();
        const std::string firmwareLabel = lblFirmwareVersion->text().toStdString();
        for (const std::string& line : CommandLines()[static_cast<std::size_t>(Channel)]) {
            if (!ApplySendsLine(line, firmwareLabel))
                continue;
            if (!SendJudged(line))
                return false;
        }
        if (!SendJudged("ZR4 Apply"))
            return false;
        if (!GetStatus(Channel))
            return false;
        // A board that restarted meanwhile runs another table's settings, whatever it answered.
        if (Link().TableOfBoard() != sentTo) {
            UI().MsgBox(QString::fromStdString(SentButMovedText(sentTo, Link().TableOfBoard())));
            return false;
        }
        return true;
    } catch (const ZrError& e) {
        EndWithPageError(e);
        return false;
    }
}

void frmZR4ModuleWizard::BoardReportedStatus() {
    // The board's identity has one copy, the link's, which every window on it follows.
    Link().IdentityReported(Moduleinfo);
    // A table window shows its own table, which it selects before every operation; where the
    // board is still counts for every window on the link.
    Link().TableReported(Moduleinfo.Table(0), m_WindowNumber.isEmpty());
}

bool frmZR4ModuleWizard::GetStatus(int Channel) {
    try {
        std::string reply;
        if (!SendCommand("ZR4 Status?", reply))
            return false;
        ParseReply("ZR4 Status=" + reply, Moduleinfo);
        BoardReportedStatus();
        RefreshStepColours(Channel);
        return true;
    } catch (const ZrError& e) {
        EndWithPageError(e);
        return false;
    }
}

bool frmZR4ModuleWizard::Save(int /*Channel*/) {
    BusyPointer busy;
    try {
        if (!cwbComm->isChecked())
            throw ZrError(ErrNotConnected, kNotConnected);
        // The board may have restarted on another table while the window was idle (a power
        // cycle): it is read first, by a table window as by a stand-alone one.
        if (!BoardOnWindowTable(BoardLink::Confirm::Always))
            return false;
        return SendJudged("ZR4 Save");
    } catch (const ZrError& e) {
        EndWithPageError(e);
        return false;
    }
}

bool frmZR4ModuleWizard::Restore(int Channel) {
    BusyPointer busy;
    try {
        if (!cwbComm->isChecked())
            throw ZrError(ErrNotConnected, kNotConnected);
        if (UI().MsgBox("Any changes that have been made will be lost." + kCrLf + kCrLf + "Continue?",
                        MsgButtons::YesNo) == MsgAnswer::No)
            return false;
        // The board restores the table it is on and the load reads it back: a board that
        // restarted on another table while the window was idle is said, as Save and Apply say
        // it, rather than followed there.
        if (!BoardOnWindowTable(BoardLink::Confirm::Always))
            return false;
        Link().BoardRunsOtherSettings();
        if (!SendJudged("ZR4 Restore"))
            return false;
        if (!SendJudged("ZR4 Apply"))
            return false;
        if (!LoadFromMixer(Channel))
            return false;
        DataChanged();
        return true;
    } catch (const ZrError& e) {
        EndWithPageError(e);
        return false;
    }
}

void frmZR4ModuleWizard::cwbApply_ValueChanged(int Index, bool Value) {
    if (!Value)
        return;
    BringToFront();
    if (AliasEmpty() || BusyPointerShown())
        return;
    try {
        if (ApplyCommands(Index))
            SetSynced(Index, true);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmZR4ModuleWizard::cwbSave_ValueChanged(int Index, bool Value) {
    if (!Value)
        return;
    BringToFront();
    if (AliasEmpty() || BusyPointerShown())
        return;
    try {
        if (!cwbComm->isChecked())
            throw ZrError(ErrNotConnected, kNotConnected);
        Save(Index);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmZR4ModuleWizard::cwbRestore_ValueChanged(int Index, bool Value) {
    if (!Value)
        return;
    BringToFront();
    if (AliasEmpty() || BusyPointerShown())
        return;
    try {
        // The load that ends a Restore decides whether the window holds what the board runs (a
        // clock it cannot send again leaves it not synchronised), for this button as for a
        // page's Restore.
        Restore(Index);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

// ---------------------------------------------------------------------------------------------
// The configuration file

bool frmZR4ModuleWizard::cwbSaveAs_ValueChanged(bool Value) {
    if (!Value || AliasEmpty() || BusyPointerShown())
        return false;
    try {
        const QString path = UI().GetSaveFileName({"Save As", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*",
                                                   "txt", MixerFileName, true, 1, FileRefusalFor(this)});
        if (path.isEmpty())
            return false;
        // Judged while the window still stands for its old file: the new name is its own only
        // once written.
        RefuseFileOfAnotherWindow(path, this);
        // A failed write leaves the window as it was, its file name included.
        const QString previous = MixerFileName;
        MixerFileName = path;
        try {
            WriteConnectionFile(MixerFileName);
        } catch (...) {
            MixerFileName = previous;
            throw;
        }
        IsNew = false;
        SetFileCaption(false);
        if (MixerFileName != previous)
            emit FileRenamed();
        return true;
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowMenuError(e);
        return false;
    }
}

bool frmZR4ModuleWizard::SaveForQuestion() {
    // Save writes nothing without an alias: the user is told why nothing was saved.
    if (AliasEmpty()) {
        AliasError();
        return false;
    }
    return cwbSaveFile_ValueChanged(true);
}

bool frmZR4ModuleWizard::cwbSaveFile_ValueChanged(bool Value) {
    if (!Value || AliasEmpty() || BusyPointerShown())
        return false;
    if (IsNew)
        return cwbSaveAs_ValueChanged(true);
    try {
        WriteConnectionFile(MixerFileName);
        SetFileCaption(false);
        return true;
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowMenuError(e);
        return false;
    }
}

void frmZR4ModuleWizard::WriteConnectionFile(const QString& FileName) {
    RefuseFileOfAnotherWindow(FileName, this);
    AskBeforeSavingOver(m_FileStamp, FileName, kConfigurationFileKind);
    m_FileStamp = WriteConnectionFileTo(FileName, Moduleinfo, ZR4board != 0, m_FileForm);
    UnsavedData = false;
    FileWritten(FileName, this);
}

void frmZR4ModuleWizard::FileWrittenElsewhere(const QString& path) {
    if (!SameFile(HeldFile(), path))
        return;
    // A window without changes of its own takes what the file holds now, so that no later Save or
    // close question puts the older settings back over the newer ones. One with changes keeps
    // them; its caption already says that they are not the file's, and its Save asks before it
    // writes them over what the other writer saved.
    if (!UnsavedData && ReloadFile())
        return;
    UnsavedData = true;
    SetFileCaption(true);
}

void frmZR4ModuleWizard::OpenedAgain() {
    if (IsNew || m_Unloaded ||
        !ReadAgainWhenOpened(m_FileStamp, MixerFileName, kConfigurationFileKind, UnsavedData))
        return;
    QString why;
    if (ReloadFile(&why))
        return;
    UI().MsgBox(CannotReadAgainText(MixerFileName, why));
    UnsavedData = true;
    SetFileCaption(true);
}

bool frmZR4ModuleWizard::ReloadFile(QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    try {
        TextForm form = TextForm::Ansi;
        FileStamp stamp;
        const std::string text = ReadConnectionFileText(MixerFileName, &form, &stamp);
        clsQYModuleProperties fresh = Moduleinfo;
        fresh.InitChannel(0);
        QString invalidLine;
        const ConnectionFileRead read = ParseConnectionText(text, fresh, [&invalidLine](const ZrError& e) {
            invalidLine = QString::fromStdString(e.description());
            return false;
        });
        if (!invalidLine.isEmpty() || !read.complete)
            return fail(invalidLine);
        if (!read.syncClock.Kept())
            return fail(ClockNotKeptText(read.syncClock, QStringLiteral("The file")));
        // The window keeps its alias, and the status its board reported.
        if (Link().BoardAnswered())
            Link().PutStatusInto(fresh);
        const std::string fileConnection = fresh.Connection();
        Moduleinfo = std::move(fresh);
        SetAlias(txtModName->text());
        m_FileForm = form;
        m_FileStamp = stamp;
        // The style is the file's, as at the first read: a file without the older sequence lines
        // holds sequences of the newer style, whatever the window held before.
        ZR4board = read.oldSequencesSeen ? 1 : 0;
        // The connection is the file's, as at the first read, except the port a connected
        // window talks through: it keeps that one, which then differs from its file's.
        const bool keepLivePort = m_WindowNumber.isEmpty() && Link().Connected();
        {
            const bool loading = m_Loading;
            m_Loading = true;
            ShowConnectionOfFile(keepLivePort);
            m_Loading = loading;
        }
        if (optConnection[1]->isChecked())
            if (const int port = fraComm->OwnPort(); port != 0)
                Moduleinfo.Connection(std::to_string(port));
        const bool portKept = keepLivePort && Moduleinfo.Connection() != fileConnection;
        RefreshStepColours(0);
        SetSynced(0, false);
        UnsavedData = portKept;
        SetFileCaption(portKept);
        return true;
    } catch (const ZrError& e) {
        return fail(QString::fromStdString(e.description()));
    }
}

void frmZR4ModuleWizard::ShowConnectionOfFile(bool keepLivePort) {
    // Only a whole port number selects anything; 0 and any other text change nothing.
    const std::optional<int> port = PortNumberFromConnection(Moduleinfo.Connection());
    if (port && *port == 255) {
        optConnection[0]->setChecked(true);
    } else if (port && *port != 0) {
        optConnection[1]->setChecked(true);
        if (!keepLivePort)
            fraComm->OwnPort(*port);
    }
}

void frmZR4ModuleWizard::LoadConnectionFile() {
    // Until the whole file has been parsed the window is not tied to it.
    m_FileRead = FileRead::Nothing;
    try {
        Moduleinfo.InitChannel(0);
        TextForm form = TextForm::Ansi;
        FileStamp stamp;
        const std::string text = ReadConnectionFileText(MixerFileName, &form, &stamp);
        m_FileForm = form;
        m_FileRead = FileRead::Partly;
        const ConnectionFileRead read = ParseConnectionText(text, Moduleinfo, [](const ZrError& e) {
            return UI().MsgBox(QString::fromStdString(e.description()), MsgButtons::OKCancel) ==
                   MsgAnswer::OK;
        });
        if (!read.syncClock.Kept())
            UI().MsgBox(ClockNotKeptText(read.syncClock, QStringLiteral("The file")));
        if (!read.complete) {
            // The window keeps its caption, connection and colours, but never flags that were
            // earned by other data.
            RevalidateChannel(Moduleinfo, 0);
            IsNew = true;
            return;
        }
        m_FileRead = FileRead::Whole;
        m_FileStamp = stamp;
        if (read.oldSequencesSeen)
            ZR4board = 1;
        ShowConnectionOfFile(false);
        RefreshStepColours(0);
        SetSynced(0, false);
        UnsavedData = false;
        SetFileCaption(false);
    } catch (const ZrError& e) {
        ShowMenuError(e);
        RevalidateChannel(Moduleinfo, 0);
        // A save must never put defaults or a part of the file in the file's place.
        if (m_FileRead != FileRead::Whole)
            IsNew = true;
    }
}

} // namespace zr4
