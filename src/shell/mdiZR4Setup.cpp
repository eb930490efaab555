#include "shell/mdiZR4Setup.h"

#include "base/VbCompat.h"
#include "engine/FontTable.h"
#include "engine/ProgramState.h"
#include "engine/VesaStandards.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/FileIdentity.h"
#include "platform/ProgramFiles.h"
#include "platform/SettingsStore.h"
#include "platform/ShortPath.h"
#include "shell/ChildWindow.h"
#include "shell/ShellServices.h"
#include "shell/frmAbout.h"
#include "shell/frmZR4ModuleWizard.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <algorithm>

namespace zr4 {

namespace {

mdiZR4Setup* g_mainWindow = nullptr;

constexpr std::int64_t ErrObjectNotSet = 91;
constexpr std::int64_t ErrNoSuchMember = 438;

// The FPGA download speeds the speed dialog offers; 0 means that none was ever set.
constexpr int kMaxFpgaSpeed = 9999;

const QString kFeedbackHigh = QStringLiteral("Set Feedback Level to High");
const QString kFeedbackLow = QStringLiteral("Set Feedback Level to Low");
const QString kManualName = QStringLiteral("ZR4configure_Manual.pdf");

// The program's own defaults, kept beside the program or in its installed data folder rather
// than in its code: values that the user's store may override but that the program needs when
// the store has none.
QString ProgramDefault(const QString& name) {
    const QString file = FindProgramFile(QStringLiteral("ZR4configure.ini"));
    if (file.isEmpty())
        return {};
    return QSettings(file, QSettings::IniFormat).value(name).toString();
}

// The word that "ConfigureEnable" must hold to open the calibration dialog. It is configuration
// (the store's "ConfigureWord", else the program's defaults), never a constant in the code.
QString ServiceWord() {
    return Settings().GetString("ConfigureWord", ProgramDefault("ConfigureWord"));
}

// A stored speed outside the dialog's range (edited by hand, or from another version) is taken
// as the nearest speed the program knows, so that the start-up goes on and keeps the reopen list:
// above the range the fastest speed, below it "never set", which asks before the next download.
int StoredFpgaSpeed() {
    return std::clamp(Settings().GetNumber("FPGAspeed", 0), 0, kMaxFpgaSpeed);
}

std::int16_t NextCount(std::int16_t& counter) {
    if (counter == INT16_MAX)
        RaiseOverflow();
    return ++counter;
}

QString FileCaptionName(const QString& path) {
    const QFileInfo fi(path);
    return fi.completeBaseName() + "." + fi.suffix();
}

} // namespace

mdiZR4Setup* MainWindow() {
    return g_mainWindow;
}

namespace {

// How a box names the window that stands for a file, so that the user can tell it from the one
// they work in, whose caption may read the same (one file name in two folders, or a project's
// table window beside a stand-alone window on one file). The active window is the one a
// maintenance command works on: it is named so, not as another window.
QString HolderName(const QWidget* form, bool active) {
    const QString which = active ? QStringLiteral("the active window") : QStringLiteral("another window");
    const auto* w = qobject_cast<const frmZR4ModuleWizard*>(form);
    if (const QString table = w ? w->TableOfProject() : QString(); !table.isEmpty())
        return which + ", " + table;
    return which + ", \"" + form->windowTitle() + "\"";
}

} // namespace

QString RefusalOfFile(const QString& path, const QWidget* writer) {
    const mdiZR4Setup* main = MainWindow();
    if (!main || path.isEmpty())
        return {};
    // A window writing the file it stands for is never refused: where two windows must stand for
    // one file, the other is told after the write (FileWritten).
    const auto* own = dynamic_cast<const ChildWindow*>(writer);
    if (own && SameFile(own->HeldFile(), path))
        return {};
    const QList<QWidget*> forms = main->ChildForms();
    for (QWidget* form : forms) {
        const auto* child = dynamic_cast<const ChildWindow*>(form);
        if (form == writer || !child || !SameFile(child->HeldFile(), path))
            continue;
        // A maintenance command (no writing window) works on the active window, whose file it
        // then names as the active window's; closing that window would take away what the
        // command works on.
        const bool active = !writer && form == main->ActiveForm();
        return "\"" + MiddleShortenedPath(path) + "\" is open in " + HolderName(form, active) +
               (active ? QStringLiteral(".  Save under another name.")
                       : QStringLiteral(".  Save under another name, or close that window first."));
    }
    for (QWidget* form : forms)
        if (const auto* child = dynamic_cast<const ChildWindow*>(form))
            if (const QString refusal = child->RefusalForWriter(path, writer); !refusal.isEmpty())
                return refusal;
    return {};
}

void RefuseFileOfAnotherWindow(const QString& path, const QWidget* writer) {
    if (const QString refusal = RefusalOfFile(path, writer); !refusal.isEmpty())
        throw ZrError(ErrDownload, refusal.toStdString());
}

std::function<QString(const QString&)> FileRefusalFor(const QWidget* writer) {
    const QPointer<const QWidget> guarded(writer);
    const bool none = writer == nullptr;
    return [guarded, none](const QString& path) {
        // A writer gone meanwhile refuses nothing here; its own write is never reached.
        return none || guarded ? RefusalOfFile(path, guarded.data()) : QString();
    };
}

void FileWritten(const QString& path, const QWidget* writer) {
    const mdiZR4Setup* main = MainWindow();
    if (!main)
        return;
    for (QWidget* form : main->ChildForms())
        if (auto* child = dynamic_cast<ChildWindow*>(form); child && form != writer)
            child->FileWrittenElsewhere(path);
}

frmZR4ModuleWizard& ActiveWizard() {
    frmZR4ModuleWizard* w = MainWindow() ? MainWindow()->ActiveConnection() : nullptr;
    if (!w)
        throw ZrError(91, "Object variable or With block variable not set");
    return *w;
}

ShellServices& Services() {
    static ShellServices services;
    return services;
}

mdiZR4Setup::mdiZR4Setup(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    g_mainWindow = this;
    setWindowTitle("ZR4configure");
    setCentralWidget(mdi_);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BuildMenus();
    QSize size(1180, 820);
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

mdiZR4Setup::~mdiZR4Setup() {
    // Children go first, while MainWindow() still names their owner.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        delete sub;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void mdiZR4Setup::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const QString& caption, void (mdiZR4Setup::*slot)()) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    mnuFile = bar->addMenu("&File");
    mnuNewConnection = item(mnuFile, "&New Connection", &mdiZR4Setup::mnuNewConnection_Click);
    mnuNewConnection->setShortcut(QKeySequence("Ctrl+N"));
    mnuOpen = item(mnuFile, "&Open Connection...", &mdiZR4Setup::mnuOpen_Click);
    mnuOpen->setShortcut(QKeySequence("Ctrl+O"));
    mnuSave = item(mnuFile, "Save Connection", &mdiZR4Setup::mnuSave_Click);
    mnuSave->setShortcut(QKeySequence("Ctrl+S"));
    mnuSaveAs = item(mnuFile, "Save Connection As...", &mdiZR4Setup::mnuSaveAs_Click);
    mnuFile->addSeparator();
    mnuNewProject = item(mnuFile, "New Project", &mdiZR4Setup::mnuNewProject_Click);
    mnuOpenProject = item(mnuFile, "Open Project...", &mdiZR4Setup::mnuOpenProject_Click);
    mnuSaveProject = item(mnuFile, "Save Project Settings", &mdiZR4Setup::mnuSaveProject_Click);
    mnuSaveProjectAs = item(mnuFile, "Save Project Settings As...", &mdiZR4Setup::mnuSaveProjectAs_Click);
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "E&xit", &mdiZR4Setup::mnuExit_Click);
    connect(mnuFile, &QMenu::aboutToShow, this, &mdiZR4Setup::mnuFile_Click);
    // The shortcuts act on what the menu shows: the menu follows the active window at once, not
    // only when it opens.
    connect(mdi_, &QMdiArea::subWindowActivated, this, &mdiZR4Setup::mnuFile_Click);

    mnuMaintenance = bar->addMenu("&Maintenance");
    auto service = [this](QMenu* menu, const QString& caption,
                          std::function<void()> ShellServices::*command) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [command] {
            if (const auto& run = Services().*command)
                run();
        });
        return a;
    };
    mnuCalibrate = service(mnuMaintenance, "&Calibrate...", &ShellServices::calibrate);
    mnuContrastTable = service(mnuMaintenance, "Contrast Table &Editor...", &ShellServices::contrastTable);
    mnuFPGA = service(mnuMaintenance, "Update FPGA...", &ShellServices::updateFPGA);
    mnuFPGAspeed = service(mnuMaintenance, "FPGA Download Speed...", &ShellServices::fpgaSpeed);
    mnuFontDownload = service(mnuMaintenance, "Download Font Table", &ShellServices::fontDownload);
    mnuMaintenance->addSeparator();
    mnuLoadEDID = service(mnuMaintenance, "Load EDID...", &ShellServices::loadEDID);
    mnuReadEDID = service(mnuMaintenance, "Read EDID...", &ShellServices::readEDID);
    connect(mnuMaintenance, &QMenu::aboutToShow, this, &mdiZR4Setup::mnuMaintenance_Click);

    mnuOptions = bar->addMenu("&Options");
    mnuSetFeedbackLevel = item(mnuOptions, kFeedbackHigh, &mdiZR4Setup::mnuSetFeedbackLevel_Click);

    mnuWindow = bar->addMenu("&Window");
    mnuWindowTile = mnuWindow->addAction("&Tile");
    connect(mnuWindowTile, &QAction::triggered, this, &mdiZR4Setup::TileHorizontally);
    mnuWindowCascade = mnuWindow->addAction("&Cascade");
    connect(mnuWindowCascade, &QAction::triggered, this, &mdiZR4Setup::Cascade);
    connect(mnuWindow, &QMenu::aboutToShow, this, &mdiZR4Setup::FillWindowMenu);

    mnuHelp = bar->addMenu("&Help");
    mnuManualHelp = item(mnuHelp, "&Help...", &mdiZR4Setup::mnuManualHelp_Click);
    mnuHelp->addSeparator();
    mnuAbout = item(mnuHelp, "&About", &mdiZR4Setup::mnuAbout_Click);

    mnuTable = new QMenu("Table Menu", this);
    mnuEnterFile = item(mnuTable, "Enter File...", &mdiZR4Setup::mnuEnterFile_Click);
    mnuRemoveFile = item(mnuTable, "Remove File", &mdiZR4Setup::mnuRemoveFile_Click);
    mnuViewFile = item(mnuTable, "View File", &mdiZR4Setup::mnuViewFile_Click);

    // Commands whose windows are not built into this program stay disabled whatever the rules say.
    const ShellServices& s = Services();
    mnuNewProject->setEnabled(bool(s.newProjectWindow));
    mnuOpenProject->setEnabled(bool(s.newProjectWindow));
    mnuCalibrate->setEnabled(bool(s.calibrate));
    mnuContrastTable->setEnabled(bool(s.contrastTable));
    mnuFPGA->setEnabled(bool(s.updateFPGA));
    mnuFPGAspeed->setEnabled(bool(s.fpgaSpeed));
    mnuFontDownload->setEnabled(bool(s.fontDownload));
    mnuLoadEDID->setEnabled(bool(s.loadEDID));
    mnuReadEDID->setEnabled(bool(s.readEDID));
}

void mdiZR4Setup::FillWindowMenu() {
    for (QAction* a : mnuWindow->actions())
        if (a != mnuWindowTile && a != mnuWindowCascade) {
            mnuWindow->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    mnuWindow->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        // A table window is told from a stand-alone window on the same file as the boxes tell it.
        QString name = sub->windowTitle();
        if (const auto* w = qobject_cast<const frmZR4ModuleWizard*>(sub->widget()))
            if (const QString table = w->TableOfProject(); !table.isEmpty())
                name += " (" + table + ")";
        QAction* a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++n).arg(name));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                BringForward(sub->widget());
        });
    }
}

void mdiZR4Setup::Cascade() {
    // The cascade starts at the top left of what is seen: an area scrolled by an earlier tile is
    // scrolled back first, or the windows would begin below a blank band.
    for (QScrollBar* bar : {mdi_->horizontalScrollBar(), mdi_->verticalScrollBar()})
        if (bar)
            bar->setValue(bar->minimum());
    mdi_->cascadeSubWindows();
}

void mdiZR4Setup::TileHorizontally() {
    // One window above the other, each the full width of the area; minimised windows stay so.
    // No window is made smaller than its own minimum: when the area is too small for all of
    // them, they keep their minimum height and the area scrolls.
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isHidden() && !sub->isMinimized())
            subs << sub;
    if (subs.isEmpty())
        return;
    for (QMdiSubWindow* sub : subs)
        sub->showNormal();
    // The tiles start at the top left of the scrolled area, not of what is visible of it.
    if (QScrollBar* bar = mdi_->horizontalScrollBar())
        bar->setValue(bar->minimum());
    if (QScrollBar* bar = mdi_->verticalScrollBar())
        bar->setValue(bar->minimum());
    // The area as it is without scroll bars; when the windows need more height than it has, the
    // vertical scroll bar takes its width from them.
    const QRect area = mdi_->contentsRect();
    const int share = area.height() / int(subs.size());
    auto least = [](const QMdiSubWindow* sub) {
        return sub->minimumSizeHint().expandedTo(sub->minimumSize());
    };
    QList<int> heights;
    int total = 0;
    for (QMdiSubWindow* sub : subs) {
        heights << std::max(share, least(sub).height());
        total += heights.back();
    }
    int width = area.width();
    if (total > area.height())
        width -= mdi_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mdi_->verticalScrollBar());
    int y = 0;
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->setGeometry(0, y, std::max(width, least(subs[i]).width()), heights[i]);
        y += heights[i];
    }
}

QWidget* mdiZR4Setup::ActiveForm() const {
    // currentSubWindow, not activeSubWindow: a modal page takes the activation away from the
    // main window, but the pages still work on the window that opened them.
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

frmZR4ModuleWizard* mdiZR4Setup::ActiveConnection() const {
    return qobject_cast<frmZR4ModuleWizard*>(ActiveForm());
}

QList<QWidget*> mdiZR4Setup::ChildForms() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && !sub->isHidden()) // a closed window waits hidden for its deletion
            out << sub->widget();
    return out;
}

QMdiSubWindow* mdiZR4Setup::ShowChild(QWidget* child) {
    QMdiSubWindow* sub = mdi_->addSubWindow(child);
    sub->show();
    BringForward(child);
    return sub;
}

QWidget* mdiZR4Setup::WindowOfFile(const QString& FileName, int windowType) const {
    for (QWidget* form : ChildForms()) {
        const auto* child = dynamic_cast<const ChildWindow*>(form);
        if (child && child->WindowType() == windowType && SameFile(child->HeldFile(), FileName))
            return form;
    }
    return nullptr;
}

namespace {

// Where the focus goes in a child window that comes forward: the first of `candidates` that can
// take it, else its first control that takes the focus by Tab, else its frame. The area's own choice, made
// when it activates a child, is not enough: it puts the focus back on a control the child had at some earlier
// activation, and it takes the first control of the tab order even when that one is disabled (a table
// window's connection controls), and then moves no focus at all.
QWidget* FocusTarget(QMdiSubWindow* sub, QWidget* form, std::initializer_list<QWidget*> candidates) {
    const auto takes = [sub](QWidget* w, Qt::FocusPolicy policy) {
        return w && sub->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(sub) &&
               (w->focusPolicy() & policy) == policy;
    };
    for (QWidget* w : candidates)
        if (takes(w, Qt::ClickFocus))
            return w;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && takes(w, Qt::TabFocus))
            return w;
    return sub;
}

} // namespace

void mdiZR4Setup::BringForward(QWidget* form, QWidget* focus) {
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!sub || sub->mdiArea() != mdi_ || sub->isHidden())
        return;
    // Where the focus stands in it, or where the user left it (a click on one of its buttons, its
    // alias box), taken before the area activates it, which moves the focus by its own choice.
    const QPointer<QWidget> left = form->focusWidget();
    if (sub->isMinimized())
        sub->showNormal();
    mdi_->setActiveSubWindow(sub); // raises it too
    // While the main window is inactive (a dialog just closed) this names the control that gets
    // the focus once the window system gives the main window its activation back.
    if (QWidget* target = FocusTarget(sub, form, {focus, left.data()}); target != QApplication::focusWidget())
        target->setFocus(Qt::OtherFocusReason);
}

MainWindowDisabled::MainWindowDisabled() : main_(MainWindow()) {
    if (!main_)
        return;
    form_ = main_->ActiveForm();
    focus_ = main_->focusWidget();
    main_->setEnabled(false);
}

MainWindowDisabled::~MainWindowDisabled() {
    End();
}

void MainWindowDisabled::End() {
    if (!main_)
        return;
    main_->setEnabled(true);
    if (form_)
        main_->BringForward(form_, focus_);
    main_ = nullptr;
}

frmZR4ModuleWizard* mdiZR4Setup::OpenConnectionWindow(bool IsNew, const QString& FileName) {
    // One file, one window of a kind: a second window on it could only save over the first one's
    // file while the first goes on showing what it read.
    if (!IsNew)
        if (QWidget* open = WindowOfFile(FileName, 0)) {
            dynamic_cast<ChildWindow*>(open)->OpenedAgain();
            BringForward(open);
            return qobject_cast<frmZR4ModuleWizard*>(open);
        }
    auto* w = new frmZR4ModuleWizard;
    w->IsNew = IsNew;
    w->MixerFileName = FileName;
    w->Form_Load();
    const auto read = IsNew ? ChildWindow::FileRead::Whole : w->LoadedFile();
    return ShowLoaded(w, read, [this, w] { NameNewConnection(w); }) ? w : nullptr;
}

bool mdiZR4Setup::ShowLoaded(QWidget* w, ChildWindow::FileRead read, const std::function<void()>& nameAsNew) {
    // A window that could not read its file is never tied to it (see ChildWindow::FileRead):
    // one that read nothing is not opened, one that read part is a new window.
    if (read == ChildWindow::FileRead::Nothing) {
        delete w;
        return false;
    }
    ShowChild(w);
    if (read == ChildWindow::FileRead::Partly)
        nameAsNew();
    return true;
}

void mdiZR4Setup::NameNewConnection(frmZR4ModuleWizard* w) {
    const std::int16_t count = NextCount(NewConnectionCount);
    cdgFileName = QStringLiteral("ZR4Config%1.txt").arg(count);
    w->IsNew = true;
    w->MixerFileName = cdgFileName;
    w->setWindowTitle(QStringLiteral("ZR4Config%1 - ZR4configure Wizard").arg(count));
}

void mdiZR4Setup::NameNewProject(QWidget& w, ProjectWindow& project) {
    const std::int16_t count = NextCount(NewProjectCount);
    cdgFileName = QStringLiteral("ZR4Proj%1.zrp").arg(count);
    project.IsNew(true);
    project.ProjectFileName(cdgFileName);
    w.setWindowTitle(QStringLiteral("ZR4Proj%1 - ZR4 Project").arg(count));
}

QWidget* mdiZR4Setup::OpenProjectWindow(const QString& FileName) {
    if (!Services().newProjectWindow)
        return nullptr;
    if (QWidget* open = WindowOfFile(FileName, 1)) {
        dynamic_cast<ChildWindow*>(open)->OpenedAgain();
        BringForward(open);
        return open;
    }
    QWidget* w = Services().newProjectWindow();
    auto* project = dynamic_cast<ProjectWindow*>(w);
    if (!project) {
        delete w;
        return nullptr;
    }
    project->IsNew(false);
    project->ProjectFileName(FileName);
    project->Form_Load();
    return ShowLoaded(w, project->LoadedFile(), [this, w, project] { NameNewProject(*w, *project); })
               ? w
               : nullptr;
}

void mdiZR4Setup::Form_Load() {
    try {
        BuildVesaStandards();
        LoadFontStrings();
        BuildFontTable();
        ProgramWide& state = ProgramState();
        state.InputLetter[0] = "A";
        state.InputLetter[1] = "B";
        QString path = Settings().GetString("ZR4File0", "");
        state.FPGADownloadSpeed = StoredFpgaSpeed();

        int n = 0;
        while (!path.isEmpty()) {
            if (QFileInfo(path).isFile())
                OpenConnectionWindow(false, path);
            ++n;
            path = Settings().GetString(QStringLiteral("ZR4File%1").arg(n), "");
        }
        int m = 0;
        for (path = Settings().GetString("ZR4Proj0", ""); !path.isEmpty();
             path = Settings().GetString(QStringLiteral("ZR4Proj%1").arg(++m), "")) {
            if (QFileInfo(path).isFile())
                OpenProjectWindow(path);
        }

        // An empty word would let an unset value match, so only a configured word enables.
        const QString word = ServiceWord();
        if (!word.isEmpty() && Settings().GetString("ConfigureEnable", "") == word)
            state.ConfigureEnabled = true;

        if (Settings().GetNumber("FeedBackLevel", 0) == 1) {
            state.FeedbackHigh = true;
            mnuSetFeedbackLevel->setText(kFeedbackLow);
        }

        if (n == 0 && m == 0)
            mnuNewConnection_Click();
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuNewConnection_Click() {
    try {
        const std::int16_t count = NextCount(NewConnectionCount);
        cdgFileName = QStringLiteral("ZR4Config%1.txt").arg(count);
        frmZR4ModuleWizard* w = OpenConnectionWindow(true, cdgFileName);
        w->setWindowTitle(QStringLiteral("ZR4Config%1 - ZR4configure Wizard").arg(count));
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuOpen_Click() {
    try {
        const QString path = UI().GetOpenFileName(
            {"Select TXT File", "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*", "txt", cdgFileName, true});
        if (path.isEmpty())
            return;
        cdgFileName = path;
        OpenConnectionWindow(false, path);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

frmZR4ModuleWizard* mdiZR4Setup::RequireConnection() const {
    QWidget* active = ActiveForm();
    if (!active)
        throw ZrError(ErrObjectNotSet, "Object variable or With block variable not set");
    auto* w = qobject_cast<frmZR4ModuleWizard*>(active);
    if (!w)
        throw ZrError(ErrNoSuchMember, "Object doesn't support this property or method");
    return w;
}

ProjectWindow* mdiZR4Setup::ActiveProject() const {
    QWidget* active = ActiveForm();
    if (!active)
        throw ZrError(ErrObjectNotSet, "Object variable or With block variable not set");
    auto* p = dynamic_cast<ProjectWindow*>(active);
    if (!p)
        throw ZrError(ErrNoSuchMember, "Object doesn't support this property or method");
    return p;
}

void mdiZR4Setup::mnuSave_Click() {
    try {
        RequireConnection()->cwbSaveFile_ValueChanged(true);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuSaveAs_Click() {
    try {
        RequireConnection()->cwbSaveAs_ValueChanged(true);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuNewProject_Click() {
    if (!Services().newProjectWindow)
        return;
    try {
        const std::int16_t count = NextCount(NewProjectCount);
        cdgFileName = QStringLiteral("ZR4Proj%1.zrp").arg(count);
        QWidget* w = Services().newProjectWindow();
        auto* project = dynamic_cast<ProjectWindow*>(w);
        if (!project) {
            delete w;
            return;
        }
        project->IsNew(true);
        project->ProjectFileName(cdgFileName);
        project->Form_Load();
        ShowChild(w);
        w->setWindowTitle(QStringLiteral("ZR4Proj%1 - ZR4 Project").arg(count));
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuOpenProject_Click() {
    try {
        const QString path = UI().GetOpenFileName(
            {"Select ZRP File", "Project Files (*.zrp)|*.zrp|All Files (*.*)|*.*", "zrp", cdgFileName, true});
        if (path.isEmpty())
            return;
        cdgFileName = path;
        OpenProjectWindow(path);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::SaveProjectCaption(QWidget* project) {
    project->setWindowTitle(FileCaptionName(dynamic_cast<ProjectWindow*>(project)->ProjectFileName()) +
                            " - ZR4 Project");
}

void mdiZR4Setup::mnuSaveProject_Click() {
    try {
        ProjectWindow* project = ActiveProject();
        if (project->IsNew()) {
            mnuSaveProjectAs_Click();
            return;
        }
        project->SaveFile(project->ProjectFileName());
        SaveProjectCaption(ActiveForm());
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuSaveProjectAs_Click() {
    try {
        ProjectWindow* project = ActiveProject();
        cdgFileName = project->ProjectFileName();
        const QString path =
            UI().GetSaveFileName({"Save As", "ZRP Files (*.zrp)|*.zrp|All Files (*.*)|*.*", "zrp",
                                  cdgFileName, true, 1, FileRefusalFor(ActiveForm())});
        if (path.isEmpty())
            return;
        cdgFileName = path;
        // Judged while the project still stands for its old file.
        RefuseFileOfAnotherWindow(path, ActiveForm());
        // A failed write leaves the project as it was, its file name included.
        const QString previous = project->ProjectFileName();
        project->ProjectFileName(path);
        try {
            project->SaveFile(path);
        } catch (...) {
            project->ProjectFileName(previous);
            throw;
        }
        project->IsNew(false);
        SaveProjectCaption(ActiveForm());
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuEnterFile_Click() {
    try {
        ActiveProject()->InsertFile();
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuRemoveFile_Click() {
    try {
        ActiveProject()->RemoveFile();
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuViewFile_Click() {
    try {
        ActiveProject()->ViewFile();
    } catch (const ZrError& e) {
        if (e.number() != ErrDialogCancel)
            ShowProgramError(e);
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }
}

void mdiZR4Setup::mnuFile_Click() {
    mnuSave->setEnabled(false);
    mnuSaveAs->setEnabled(false);
    mnuSaveProject->setEnabled(false);
    mnuSaveProjectAs->setEnabled(false);
    if (auto* child = dynamic_cast<ChildWindow*>(ActiveForm())) {
        const bool project = child->WindowType() == 1;
        mnuSaveProject->setEnabled(project);
        mnuSaveProjectAs->setEnabled(project);
        mnuSave->setEnabled(!project);
        mnuSaveAs->setEnabled(!project);
    }
    const bool projects = bool(Services().newProjectWindow);
    mnuNewConnection->setEnabled(true);
    mnuOpen->setEnabled(true);
    mnuNewProject->setEnabled(projects);
    mnuOpenProject->setEnabled(projects);
    mnuExit->setEnabled(true);
}

void mdiZR4Setup::mnuMaintenance_Click() {
    const bool child = ActiveForm() != nullptr;
    const ShellServices& s = Services();
    mnuCalibrate->setEnabled(child && ProgramState().ConfigureEnabled && s.calibrate);
    mnuContrastTable->setEnabled(child && s.contrastTable);
    mnuFPGA->setEnabled(child && s.updateFPGA);
    mnuFontDownload->setEnabled(child && s.fontDownload);
    mnuLoadEDID->setEnabled(child && s.loadEDID);
    mnuReadEDID->setEnabled(child && s.readEDID);
    mnuFPGAspeed->setEnabled(bool(s.fpgaSpeed));
}

void mdiZR4Setup::mnuSetFeedbackLevel_Click() {
    if (mnuSetFeedbackLevel->text() == kFeedbackHigh) {
        ProgramState().FeedbackHigh = true;
        mnuSetFeedbackLevel->setText(kFeedbackLow);
        Settings().SetNumber("FeedBackLevel", 1);
    } else {
        ProgramState().FeedbackHigh = false;
        mnuSetFeedbackLevel->setText(kFeedbackHigh);
        Settings().SetNumber("FeedBackLevel", 0);
    }
}

QString mdiZR4Setup::ManualPath() {
    return FindProgramFile(kManualName);
}

void mdiZR4Setup::mnuManualHelp_Click() {
    // The manual comes separately from the program: say where it was looked for when it is
    // not there, and say so when the desktop has no viewer for it.
    const QString manual = ManualPath();
    if (manual.isEmpty()) {
        QString text =
            QStringLiteral("The manual %1 was not found. It was looked for in:\n").arg(kManualName);
        for (const QString& folder : ProgramDataFolders())
            text += QStringLiteral("    %1\n").arg(QDir::toNativeSeparators(folder));
        text += QStringLiteral("\nThe manual is not part of this program; place it in one of these folders.");
        UI().MsgBox(text, MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
        return;
    }
    const auto notOpened = [manual] {
        UI().MsgBox(
            QStringLiteral(
                "No program could open the manual: there seems to be no program for PDF files on this computer.\n\nThe manual is here:\n    %1")
                .arg(QDir::toNativeSeparators(manual)),
            MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
    };
    // The desktop's opener says by its exit status whether a program took the file; it starts
    // at once whether or not one exists, so its end is awaited, without blocking the window.
    // The busy pointer shows while the opener looks for a program, which may take seconds.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        ShowBusyPointer();
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
        ResetMousePointer();
        if (!opened)
            notOpened();
        return;
    }
    auto* process = new QProcess(this);
    connect(process, &QProcess::finished, this, [process, notOpened](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        ResetMousePointer();
        if (status != QProcess::NormalExit || code != 0)
            notOpened();
    });
    connect(process, &QProcess::errorOccurred, this, [process, notOpened](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ResetMousePointer();
        notOpened();
    });
    // Without a desktop around it the opener runs the viewer itself and ends only when the viewer
    // closes: once another program's window has taken over, the program waits no longer.
    connect(qApp, &QGuiApplication::applicationStateChanged, process, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            ResetMousePointer();
    });
    ShowBusyPointer();
    process->start(opener, {manual});
}

void mdiZR4Setup::mnuAbout_Click() {
    frmAbout box(this);
    box.exec();
}

void mdiZR4Setup::mnuExit_Click() {
    close();
}

void mdiZR4Setup::DeleteReopenList(const QString& prefix) {
    // The list the exit writes is this instance's own: entries another instance listed (at its
    // own exit, before or during this one) are deleted, not left between this instance's.
    Settings().TakeList(prefix);
}

void mdiZR4Setup::closeEvent(QCloseEvent* event) {
    try {
        DeleteReopenList("ZR4File");
        DeleteReopenList("ZR4Proj");
        SaveSessionList = true;
        SessionFileIndex = 0;
        SessionProjIndex = 0;
    } catch (const std::exception& e) {
        ShowProgramError(e);
    }

    // Every child is asked before any of them unloads, so a Cancel leaves all of them open. A
    // window closed by its owner is asked and closed by it; asking it here too would ask twice.
    // Owners close such windows while they are asked, so every child is held by a guard.
    QList<QPointer<QWidget>> children;
    for (QWidget* w : ChildForms())
        children << w;
    auto owned = [](QWidget* w) {
        auto* child = dynamic_cast<ChildWindow*>(w);
        return child && child->ClosedByOwner();
    };
    for (const QPointer<QWidget>& w : children) {
        if (!w || owned(w))
            continue;
        auto* child = dynamic_cast<ChildWindow*>(w.data());
        if (child && !child->QueryUnload()) {
            // Whatever made the window stay (Cancel, or a save that failed), the exit is over:
            // a window closed later is not part of it and must not enter the reopen list.
            SaveSessionList = false;
            SessionFileIndex = 0;
            SessionProjIndex = 0;
            event->ignore();
            Settings().Sync();
            // The list stays deleted; what another instance lists at its exit is its own.
            Settings().LeaveList("ZR4File");
            Settings().LeaveList("ZR4Proj");
            return;
        }
    }
    for (const QPointer<QWidget>& w : children) {
        if (!w || owned(w))
            continue;
        if (auto* child = dynamic_cast<ChildWindow*>(w.data()))
            child->FormUnload();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
    }
    Settings().Sync();
    event->accept();
}

} // namespace zr4
