// What the message boxes show of outside text, and file names the dialogs refuse.

#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zr4;

namespace {

const QChar kEllipsis(0x2026);

} // namespace

TEST(DialogText, LongLinesAndTheMiddleOfManyLinesAreCutWithAnEllipsis) {
    const QString line300(kMaxBoxLineChars, 'x');
    QString many;
    for (int i = 0; i < 100; ++i)
        many += QString::number(i) + "\r\n";
    // 101 lines (the last one empty): the first 20, a line "…", the last 19.
    QString ends;
    for (int i = 0; i < kMaxBoxLines / 2; ++i)
        ends += QString::number(i) + "\r\n";
    ends += QString(kEllipsis) + "\r\n";
    for (int i = 100 - (kMaxBoxLines / 2 - 2); i < 100; ++i)
        ends += QString::number(i) + "\r\n";
    const struct {
        QString text, shown;
    } cases[] = {
        {"Cannot write.\r\rError number = 0x4B", "Cannot write.\r\rError number = 0x4B"}, // breaks kept
        {"a\r\nb\nc\rd", "a\r\nb\nc\rd"},
        {line300, line300}, // at the limit: whole
        {"Invalide Line:  " + QString(1000000, 'A') + "\r\rError number = 0x80040004",
         "Invalide Line:  " + QString(kMaxBoxLineChars - 16, 'A') + kEllipsis +
             "\r\rError number = 0x80040004"},
        {many, ends},
        {QString(), QString()},
        // A board's answer quoted in a box: its DC1 (and any other control character but the tab)
        // shows as its code.
        {QString("Unexpected Message:  ZR4 Restore\r\nERROR 7\r\n>") + QChar(0x11) + QChar(0x13) + "\tx" +
             QChar(0) + QChar(0x7F) + QChar(0x9B),
         "Unexpected Message:  ZR4 Restore\r\nERROR 7\r\n><0x11><0x13>\tx<0x00><0x7F><0x9B>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(BoxText(c.text), c.shown);
    }
}

// A long path is shortened in its middle, so that the sentence around it (why, what to do) and
// the error number stay whole; its start and its file name stay.
TEST(DialogText, ALongPathIsShortenedInItsMiddleAndTheSentenceStaysWhole) {
    QString folder = "/home/user";
    for (int i = 0; i < 30; ++i)
        folder += QStringLiteral("/folder-%1").arg(i, 3, 10, QChar('0'));
    const QString file = folder + "/report.txt";
    const QString other = "/srv/share/" + QString(200, 'b') + "/old.txt";
    const struct {
        QString text, start, end;
    } cases[] = {
        {"Cannot read \"" + file + "\": Permission denied.\r\rError number = 0x4B",
         "Cannot read \"/home/user/", "/report.txt\": Permission denied.\r\rError number = 0x4B"},
        {file + " does not exist.\r\rError number = 0x80040006", "/home/user/folder-000",
         "/report.txt does not exist.\r\rError number = 0x80040006"},
        {"Cannot replace \"" + other + "\" by \"" + file + "\": the disk is full. Free some space.",
         "Cannot replace \"/srv/share/b", "/report.txt\": the disk is full. Free some space."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const QString shown = BoxText(c.text);
        const QString first = shown.section('\r', 0, 0);
        EXPECT_LE(first.size(), kMaxBoxLineChars);
        EXPECT_TRUE(first.contains(kEllipsis));
        EXPECT_FALSE(first.endsWith(kEllipsis)) << "the sentence is not cut";
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.end)) << shown.toStdString();
    }
    // Both paths of the third case are shortened, the longer one first.
    EXPECT_TRUE(BoxText(cases[2].text).contains("/old.txt\" by \"/home/"));
    EXPECT_EQ(BoxText(cases[2].text).count(kEllipsis), 2);
}

// A long path with blanks, outside quotes (as the download's closing box names a table's file), is
// shortened in its middle as one path: the file's own name (blanks and all) and the reason after
// it stay whole. So does a Windows name, with backslashes.
TEST(DialogText, ALongPathWithBlanksKeepsItsFilesNameAndTheReason) {
    QString folder = "/home/user/My Projects";
    for (int i = 0; i < 12; ++i)
        folder += QStringLiteral("/board %1 of the lab").arg(i);
    const QString file = folder + "/table 4 final.txt";
    const QString windows = "C:\\Users\\lab user\\" + QString(250, 'w') + "\\old table.txt";
    const struct {
        QString text, start, end;
    } cases[] = {
        {"table 4, " + file + ": cannot be read: \"" + file +
             "\" is not a regular file (it is a folder, a device or a pipe) and cannot be read as a "
             "configuration file. Choose another file.\r\n\r\nMake each file readable or enter it again.",
         "table 4, /home/user/",
         "/table 4 final.txt\" is not a regular file (it is a folder, a device or a pipe) and cannot "
         "be read as a configuration file. Choose another file.\r\n\r\nMake each file "
         "readable or enter it again."},
        {"table 2, " + file + ": File not found", "table 2, /home/user/",
         "/table 4 final.txt: File not found"},
        {"table 1, " + windows + ": File not found", "table 1, C:\\Users", "\\old table.txt: File not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const QString shown = BoxText(c.text);
        const QString first = shown.section('\r', 0, 0);
        EXPECT_LE(first.size(), kMaxBoxLineChars);
        EXPECT_FALSE(first.endsWith(kEllipsis)) << "the line is not cut: " << first.toStdString();
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.end)) << shown.toStdString();
    }
    EXPECT_TRUE(BoxText(cases[0].text).contains("/table 4 final.txt: cannot be read: \"/home/user/"));
}

// The real box: a refused line of a megabyte is laid out as a few hundred characters, at once.
TEST(DialogText, ARefusedMegabyteLineShowsAShortBox) {
    QString shown;
    QSize size;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !shown.isEmpty())
            return;
        shown = box->text();
        size = box->size();
        // For a look at it: build folder, refused_line_box.png.
        box->grab().save(QStringLiteral(ZR4_BUILD_DIR "/refused_line_box.png"));
        box->accept();
    });
    timer.start();
    QtDialogs dialogs;
    dialogs.MsgBox("Invalide Line:  ZR4 ICA=" + QString(1 << 20, '7'), MsgButtons::OKCancel, QString(),
                   MsgIcon::None);
    timer.stop();
    shown.remove(QChar(0x200B)); // where a long run may wrap
    EXPECT_EQ(shown.size(), kMaxBoxLineChars + 1);
    EXPECT_TRUE(shown.startsWith("Invalide Line:  ZR4 ICA=777"));
    EXPECT_TRUE(shown.endsWith(kEllipsis));
    const QSize screen = QApplication::primaryScreen()->availableSize();
    EXPECT_LE(size.width(), screen.width());
    EXPECT_LE(size.height(), screen.height());
}

// The real box quoting what a line that died under a download brought: forty lines of bytes of
// every value, each line as long as a box takes. The box stays within the screen, its button
// row included; it shows the bytes by their codes, what happened (the start) and the error
// number (the end).
TEST(DialogText, ABoxQuotingALongBinaryReplyStaysWithinTheScreen) {
    QByteArray bytes;
    for (int line = 0; line < 60; ++line) {
        for (int k = 0; k < 120; ++k) {
            const char b = static_cast<char>((line * 120 + k) * 37 % 256);
            bytes += b == '\r' || b == '\n' ? 'x' : b; // no line break but the lines' own
        }
        bytes += "\r\n";
    }
    const QString text = "The FPGA image was sent, but the update could not be confirmed: the board answered "
                         "the status query with \"" +
                         BoardText(bytes.toStdString()) + "\".\r\n\r\nError number = 0x80040006";
    QString shown;
    QRect frame, button;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !shown.isEmpty())
            return;
        shown = box->text();
        frame = box->frameGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        box->grab().save(QStringLiteral(ZR4_BUILD_DIR "/binary_reply_box.png"));
        box->accept();
    });
    timer.start();
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.MsgBox(text, MsgButtons::OK, QString(), MsgIcon::Critical), MsgAnswer::OK);
    timer.stop();
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(frame)) << frame.height() << " in " << room.height();
    EXPECT_TRUE(room.contains(button));
    shown.remove(QChar(0x200B));
    EXPECT_TRUE(shown.startsWith("The FPGA image was sent, but the update could not be confirmed"));
    EXPECT_TRUE(shown.endsWith("\n\nError number = 0x80040006")) << shown.right(80).toStdString();
    EXPECT_TRUE(shown.contains("<0x11>"));
    EXPECT_TRUE(shown.contains(QString("\n") + QChar(0x2026) + "\n")) << "lines were left out of the middle";
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t';
    }));
}

TEST(DialogText, AChosenFileNameWithALineBreakIsRefusedAsIfCancelled) {
    ScriptedDialogs d;
    d.AnswerSave("/tmp/a\nb.txt").Answer(MsgAnswer::OK).AnswerOpen("/tmp/c\rd.txt").Answer(MsgAnswer::OK);
    d.AnswerOpen("/tmp/plain.txt");
    EXPECT_EQ(d.GetSaveFileName({"Save As", "", "txt", "", true}), QString());
    EXPECT_EQ(d.GetOpenFileName({"Open", "", "txt", "", true}), QString());
    EXPECT_EQ(d.GetOpenFileName({"Open", "", "txt", "", true}), "/tmp/plain.txt");
    const QString why =
        "\" holds a line break, which this program cannot keep in its files.  Rename the file or choose another one.";
    EXPECT_EQ(d.Messages(),
              (QStringList{"The file name \"/tmp/a b.txt" + why, "The file name \"/tmp/c d.txt" + why}));
    EXPECT_TRUE(d.Unexpected().isEmpty());
}
