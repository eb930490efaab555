#pragma once

#include "BoardWindowFixture.h"
#include "ProjectTestSupport.h"

#include "LunetraCtl.h"
#include "engine/ProgramState.h"
#include "shell/ProjectFile.h"
#include "shell/ShellServices.h"
#include "shell/frmZR4project.h"

#include "platform/Dialogs.h"

#include <QStringList>

namespace zr4::test {

// Answers every box as a user who goes on would: Yes to questions (No to those in `declined`),
// OK to the rest, the prepared paths to file dialogs, the proposed text to input boxes. `Noted`
// sees each box's text before it is answered.
class GoingOnDialogs : public Dialogs {
  public:
    QStringList declined;
    QString openPath;
    QString savePath;

    MsgAnswer MsgBox(const QString& text, MsgButtons buttons, const QString&, MsgIcon) override {
        Noted(text);
        if (declined.contains(text))
            return MsgAnswer::No;
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                                  : MsgAnswer::OK;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString& defaultText) override {
        return defaultText;
    }
    QString GetOpenFileName(const FileDialogRequest&) override { return openPath; }
    QString GetSaveFileName(const FileDialogRequest&) override { return savePath; }

  protected:
    virtual void Noted(const QString& text) = 0;
};

// Flows run on a connected window or project of a fresh board, one cell after another, with
// boxes answered by `DialogsT` (a GoingOnDialogs).
template <class DialogsT> class FlowFixture : public BoardWindowTest {
  protected:
    static constexpr const char* kLoadQuestion = "Do you want to load settings from the ZR4 into the wizard?";

    DialogsT dialogs;
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* window = nullptr;
    frmZR4project* project = nullptr;

    void SetUp() override {
        BoardWindowTest::SetUp();
        SetDialogs(&dialogs);
        Services().newProjectWindow = [] { return new frmZR4project; };
        ProgramState().FPGADownloadSpeed = 15;
    }
    void TearDown() override {
        LunetraCtl::SetMessageHandler(nullptr);
        SetDialogs(&h.dialogs);
        ProgramState().FPGADownloadSpeed = 0;
        BoardWindowTest::TearDown();
    }

    // A connection window opened on a configuration every page accepts, connected to a fresh
    // board without loading it: the window keeps its file's settings.
    void ConnectWindow() {
        sim = &StartBoard(kPortA, {6, 25});
        WriteConfigFile(h.Path("valid.txt"), ValidTable());
        window = OpenWindow(h.Path("valid.txt"));
        ASSERT_TRUE(window);
        window->PortList1->Port(kPortA);
        dialogs.declined = QStringList{kLoadQuestion};
        window->cwbComm->setChecked(true);
        dialogs.declined.clear();
        ASSERT_TRUE(PortOpen(window));
    }

    // A project with tables 2 and 5 on such configurations, connected to a fresh board.
    void ConnectProject() {
        sim = &StartBoard(kPortA, {6, 25});
        WriteConfigFile(h.Path("two.txt"), ValidTable());
        WriteConfigFile(h.Path("five.txt"), ValidTable());
        ProjectFileContent c;
        c.FileNames[2] = h.Path("two.txt");
        c.FileNames[5] = h.Path("five.txt");
        WriteProjectFile(h.Path("p.zrp"), c);
        project = qobject_cast<frmZR4project*>(main->OpenProjectWindow(h.Path("p.zrp")));
        ASSERT_TRUE(project);
        project->PortList1->Port(kPortA);
        project->cwbComm->setChecked(true);
        ASSERT_TRUE(project->cwbComm->isChecked());
    }

    // The cell is over: its windows close without a question, and its board goes.
    void CloseCell() {
        for (QWidget* child : main->ChildForms()) {
            if (auto* w = qobject_cast<frmZR4ModuleWizard*>(child))
                w->UnsavedData = false;
            if (auto* p = qobject_cast<frmZR4project*>(child))
                p->UnsavedData = false;
        }
        CloseWindows();
        window = nullptr;
        project = nullptr;
        sim = nullptr;
        boards.clear();
    }
};

} // namespace zr4::test
