#include "platform/Dialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

using namespace zr4;

TEST(Seams, ScriptedDialogsAnswerInOrderAndRecord) {
    test::UiHarness h;
    h.dialogs.Answer(MsgAnswer::Yes).AnswerInput(QString("alias")).AnswerSave(h.Path("a.txt"));
    EXPECT_EQ(UI().MsgBox("Save?", MsgButtons::YesNoCancel), MsgAnswer::Yes);
    EXPECT_EQ(UI().InputBox("Name:").value(), "alias");
    FileDialogRequest r{"Save Configuration", "Text (*.txt)|*.txt", "txt", {}, true};
    EXPECT_EQ(UI().GetSaveFileName(r), h.Path("a.txt"));
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Save?"});
    EXPECT_EQ(h.dialogs.Transcript().size(), 3u);
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNoCancel);
}

TEST(Seams, UnexpectedBoxIsRecordedAndCancelled) {
    ScriptedDialogs d;
    QStringList seen;
    d.onUnexpected = [&](const QString& w) { seen << w; };
    EXPECT_EQ(d.MsgBox("Surprise", MsgButtons::YesNoCancel, {}, MsgIcon::None), MsgAnswer::Cancel);
    EXPECT_EQ(seen, QStringList{"message box: Surprise"});
}

TEST(Seams, SettingsKeepNamesAndTypes) {
    test::UiHarness h;
    Settings().SetString("ZR4File1", "/tmp/a.txt");
    Settings().SetNumber("FeedBackLevel", 1);
    EXPECT_EQ(Settings().GetString("ZR4File1"), "/tmp/a.txt");
    EXPECT_EQ(Settings().GetNumber("FeedBackLevel"), 1);
    EXPECT_EQ(Settings().GetNumber("FPGAspeed", 0), 0);
    Settings().Delete("ZR4File1");
    EXPECT_FALSE(Settings().Contains("ZR4File1"));
}

TEST(Seams, VbFilterBecomesQtFilter) {
    EXPECT_EQ(QtFilter("Text (*.txt)|*.txt|All Files (*.*)|*.*"), "Text (*.txt);;All Files (*)");
    EXPECT_EQ(QtFilter("Projects (*.zrp)"), "Projects (*.zrp)");
}

// The real open dialog comes up on the filter entry the request names (counted from 1).
TEST(Seams, OpenDialogPreselectsTheRequestedFilter) {
    SetDialogs(nullptr);
    FileDialogRequest r;
    r.title = "Open Picture";
    r.filter = "Bitmap files (*.bmp)|*.bmp|All Picture Files|*.bmp;*.gif|All files (*.*)|*.*";
    r.filterIndex = 2;
    QString chosenFilter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        chosenFilter = dialog->selectedNameFilter();
        dialog->reject();
    });
    EXPECT_EQ(UI().GetOpenFileName(r), QString());
    EXPECT_EQ(chosenFilter, "All Picture Files (*.bmp *.gif)");
}
